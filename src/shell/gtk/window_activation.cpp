#include "shell/gtk/window_activation.hpp"

#include <string>

#ifdef GDK_WINDOWING_X11
#include <gdk/x11/gdkx.h>
#endif

namespace shell::gtk {

void bring_forward(GtkWindow* window, const std::string& activation_token) {
  // On Wayland the compositor focuses a window only for a token it issued;
  // GTK presents with the startup id it is given.
  if (!activation_token.empty()) gtk_window_set_startup_id(window, activation_token.c_str());
#ifdef GDK_WINDOWING_X11
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
  if (surface != nullptr && GDK_IS_X11_SURFACE(surface)) {
    // The user acted just now, in another client: a present stamped with
    // this program's own last input time would look stale to a window
    // manager that prevents focus stealing, and be refused.
    gtk_window_present_with_time(window, gdk_x11_get_server_time(surface));
    return;
  }
#endif
  gtk_window_present(window);
}

}  // namespace shell::gtk
