// The download-link script and its native half on WebKitGTK, which hands a
// click on a link with a "download" attribute to the navigation handler as a
// plain link click (shell/desktop/download_links.hpp).
#pragma once

#include <webkit/webkit.h>

#include <memory>

#include "shell/desktop/download_links.hpp"

namespace shell::gtk {

// Injects the script into the top frame's documents of `view`, in a script
// world of its own, and keeps the clicks that it names. Called before the
// view loads anything.
std::shared_ptr<desktop::DownloadLinkClicks> watch_download_links(WebKitWebView* view);

}  // namespace shell::gtk
