// A web process that dies (a crash, or killed for its memory) leaves the
// window blank. The page is loaded again, at once the first time and later
// each time while the deaths go on; meanwhile the window shows the
// application's own "page stopped" page, whose button loads it now.
#pragma once

#include <string>

#include <webkit/webkit.h>

namespace shell::gtk {

// Call once per web view, right after creating it. `home_address` is loaded
// when the view had no address of its own yet.
void reload_after_web_process_death(WebKitWebView* view, std::string home_address);

}  // namespace shell::gtk
