// Every web view of the shell as the shell sets it up: its settings, what a
// page asks of the user (ui_handlers.hpp), what becomes of a response it
// loads (load_handlers.hpp), and no pinch zoom.
#pragma once

#include <gtk/gtk.h>
#include <webkit/webkit.h>

namespace shell::gtk {

// Settings that every web view of the shell carries.
void apply_web_view_settings(WebKitSettings* settings);

// Connects the web view's handlers; call once, right after creating it.
void attach_web_view_behaviours(WebKitWebView* view);

// The web view inside a window of the shell, or nullptr.
WebKitWebView* web_view_of(GtkWindow* window);

}  // namespace shell::gtk
