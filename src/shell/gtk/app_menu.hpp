// The default application menu on GTK: the platform-free menu data turned
// into application actions ("app.<name>"), their accelerators and the
// application's menubar model; and the bar that each window shows above its
// web view.
#pragma once

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include "config/configuration.hpp"

namespace shell::gtk {

// Adds the actions and accelerators to `application` and installs the menu
// as its menubar. Call once, when the application starts up.
void install_app_menu(GtkApplication* application, const config::Configuration& configuration);

// The bar for a window of `application`, or nullptr when it has no menu. It
// gives keyboard focus back to `web_view` when the pointer leaves it.
GtkWidget* create_menubar(GtkApplication* application, WebKitWebView* web_view);

}  // namespace shell::gtk
