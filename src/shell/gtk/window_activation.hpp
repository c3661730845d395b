// Bringing a window forward for the user's action in another program (a
// click on a notification), past the window manager's guard against windows
// that push themselves forward.
#pragma once

#include <gtk/gtk.h>

#include <string>

namespace shell::gtk {

// `activation_token` is what the other program handed over for this action
// (an xdg-activation token on Wayland, a startup id on X11); may be empty.
void bring_forward(GtkWindow* window, const std::string& activation_token);

}  // namespace shell::gtk
