// A page's request to print (window.print()): the print dialog, one at a
// time, and none for a page that asks again right after the user closed one.
#pragma once

#include <webkit/webkit.h>

namespace shell::gtk {

// Call once per web view, right after creating it.
void gate_print_requests(WebKitWebView* view);

}  // namespace shell::gtk
