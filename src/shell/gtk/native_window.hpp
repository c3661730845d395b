// The native window around a web view: title, sizes in logical points, and
// files dropped onto it kept away from the page.
#pragma once

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include "shell/window_spec.hpp"

namespace shell::gtk {

GtkWindow* create_native_window(GtkApplication* application, const WindowSpec& spec,
                                 WebKitWebView* view);

}  // namespace shell::gtk
