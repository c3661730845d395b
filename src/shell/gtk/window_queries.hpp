// The built-in services' read-only window questions, answered from GTK for
// the windows in the backend's registry.
#pragma once

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include "shell/builtin/shell_queries.hpp"
#include "shell/window_registry.hpp"

namespace shell::gtk {

// What the GTK backend keeps of one window; both live as long as the
// window's registry entry (the entry goes when the window is destroyed).
struct GtkWindowParts {
  GtkWindow* window = nullptr;
  WebKitWebView* view = nullptr;
};

using GtkWindows = WindowRegistry<GtkWindowParts>;

class GtkShellQueries final : public builtin::ShellQueries {
 public:
  explicit GtkShellQueries(const GtkWindows& windows) : windows_(windows) {}

  void on_window_thread(std::function<void()> task) override;
  std::vector<std::string> window_labels() const override;
  std::optional<builtin::WindowFacts> window(std::string_view label) const override;
  std::vector<builtin::WebviewFacts> webviews() const override;

 private:
  const GtkWindows& windows_;
};

}  // namespace shell::gtk
