// Puts every navigation the web view is about to start to the application's
// navigation handler.
#pragma once

#include <webkit/webkit.h>

#include <memory>

#include "shell/desktop/download_links.hpp"
#include "shell/window_spec.hpp"

namespace shell::gtk {

// A link navigation that `download_links` names as a download's is
// cancelled before the handler is asked, as every download is.
void attach_navigation_handler(WebKitWebView* view, NavigationHandler handler,
                               std::shared_ptr<desktop::DownloadLinkClicks> download_links);

}  // namespace shell::gtk
