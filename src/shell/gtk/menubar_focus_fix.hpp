// GTK 4.8 leaves keyboard focus on a menubar item once the pointer has passed
// over it, and keys then stop reaching the page. This gives the focus back
// to the web view when the pointer leaves the bar and no menu is open.
#pragma once

#include <gtk/gtk.h>

namespace shell::gtk {

void return_focus_from_menubar(GtkWidget* menubar, GtkWidget* web_view);

}  // namespace shell::gtk
