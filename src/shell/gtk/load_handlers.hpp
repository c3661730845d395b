// What the web view does with a response it loads: one it cannot show, or
// one that asks to be saved, stops the load; nothing is ever downloaded.
#pragma once

#include <webkit/webkit.h>

namespace shell::gtk {

// Connects the handlers; call once, right after creating the web view.
void attach_load_handlers(WebKitWebView* view);

// Nothing is ever downloaded or written: every download the session starts
// is cancelled before it picks a file. Call once per network session.
void refuse_downloads(WebKitNetworkSession* session);

}  // namespace shell::gtk
