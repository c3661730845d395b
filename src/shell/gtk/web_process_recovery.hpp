// A web process that dies (a crash, or killed for its memory) leaves the
// window blank; the page is loaded again once, but not when it keeps dying.
#pragma once

#include <webkit/webkit.h>

namespace shell::gtk {

// Call once per web view, right after creating it.
void reload_after_web_process_death(WebKitWebView* view);

}  // namespace shell::gtk
