// What the web view does with everything a page may ask of the desktop
// besides navigation: page dialogs, file inputs, camera and microphone,
// new windows, downloads, full screen, the context menu, gestures.
#pragma once

#include <gtk/gtk.h>
#include <webkit/webkit.h>

namespace shell::gtk {

// Settings that every web view of the shell carries.
void apply_web_view_settings(WebKitSettings* settings);

// Connects the web view's handlers; call once, right after creating it.
void attach_web_view_behaviours(WebKitWebView* view);

// Nothing is ever downloaded or written: every download the session starts
// is cancelled before it picks a file. Call once per network session.
void refuse_downloads(WebKitNetworkSession* session);

// The web view inside a window of the shell, or nullptr.
WebKitWebView* web_view_of(GtkWindow* window);

}  // namespace shell::gtk
