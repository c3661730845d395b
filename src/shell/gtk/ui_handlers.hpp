// What a page asks of the user and of its window, as the web view's UI
// signals bring it: page dialogs, file inputs, camera and microphone, new
// windows, full screen, the context menu.
#pragma once

#include <webkit/webkit.h>

namespace shell::gtk {

// Connects the handlers; call once, right after creating the web view.
void attach_ui_handlers(WebKitWebView* view);

}  // namespace shell::gtk
