// Gives a web view the command bridge: its message transport, and the tracking of
// its main frame's documents in the web view's DocumentSession (view_session.hpp).
#pragma once

#include <webkit/webkit.h>

#include <optional>
#include <string>

#include "shell/session/call_route.hpp"
#include "url/url.hpp"

namespace shell::gtk {

// Call before the first load.
void attach_bridge(WebKitWebView* view, std::string window_label, CallRoute route,
                   std::optional<url::Url> front_end);

}  // namespace shell::gtk
