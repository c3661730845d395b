// Puts every navigation the web view is about to start to the application's
// navigation handler.
#pragma once

#include <webkit/webkit.h>

#include "shell/window_spec.hpp"

namespace shell::gtk {

void attach_navigation_handler(WebKitWebView* view, NavigationHandler handler);

}  // namespace shell::gtk
