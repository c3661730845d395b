// The command bridge's one transport on this platform: a script message
// handler with reply, in the bridge's own script world.
#pragma once

#include <webkit/webkit.h>

namespace shell::gtk {

// Registers the handler on the web view's user content manager; the view
// must already carry its DocumentSession.
void attach_script_message_handler(WebKitWebView* view);

}  // namespace shell::gtk
