// Builds the web view of a window: persistent website data, page scripts,
// settings and the navigation question.
#pragma once

#include <webkit/webkit.h>

#include <string_view>
#include <vector>

#include "shell/window_spec.hpp"

namespace shell::gtk {

// One network session per process, persistent under the XDG data and cache
// directories named by the application identifier.
WebKitNetworkSession* persistent_network_session(std::string_view identifier);

// A web view for `spec`; the caller owns the floating reference.
// `composite_pages` false turns WebKit's accelerated compositing off.
WebKitWebView* create_web_view(const WindowSpec& spec, WebKitNetworkSession* session,
                               const std::vector<std::string_view>& page_scripts,
                               bool composite_pages);

}  // namespace shell::gtk
