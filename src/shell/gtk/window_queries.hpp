// The built-in services' read-only window questions for the GTK backend:
// the answers come from the shared registry (shell/builtin/registry_queries),
// what one window and its web view look like from GTK.
#pragma once

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include "shell/builtin/registry_queries.hpp"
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

using GtkShellQueries = builtin::RegistryQueries<GtkWindowParts>;

// Reads a GTK window and its web view for the shared answers; tasks run on
// the main loop.
GtkShellQueries::Reader gtk_window_reader();

}  // namespace shell::gtk
