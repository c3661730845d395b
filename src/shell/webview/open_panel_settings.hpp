// How the system's file panel is set for a page's file input: files are
// always selectable; several files and folders exactly when the input asks
// for them; never a filter by type, so the user can pick the file they mean
// whatever the page claims to accept.
#pragma once

namespace shell {

struct FileInputRequest {
  bool multiple = false;     // <input multiple>
  bool directories = false;  // <input webkitdirectory>
};

struct OpenPanelSettings {
  bool choose_files = true;
  bool choose_directories = false;
  bool allow_multiple = false;
  bool filter_by_type = false;
  bool application_modal = true;
  friend bool operator==(const OpenPanelSettings&, const OpenPanelSettings&) = default;
};

OpenPanelSettings open_panel_settings(const FileInputRequest& request);

}  // namespace shell
