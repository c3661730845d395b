// The fallback transport of the command bridge: a script message handler
// with reply, used by a page once a request on the ipc scheme has failed in
// it.
#pragma once

#include <webkit/webkit.h>

namespace shell::gtk {

// Registers the handler on the web view's user content manager; the view
// must already carry its DocumentSession.
void attach_script_message_handler(WebKitWebView* view);

}  // namespace shell::gtk
