/*
 * Copies the input's two choices and leaves the other settings at their defaults.
 */
#include "shell/webview/open_panel_settings.hpp"

namespace shell {

OpenPanelSettings open_panel_settings(const FileInputRequest& request) {
  OpenPanelSettings settings;
  settings.choose_directories = request.directories;
  settings.allow_multiple = request.multiple;
  return settings;
}

}  // namespace shell
