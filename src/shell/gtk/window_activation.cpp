#include "shell/gtk/window_activation.hpp"

#include <string>

#ifdef GDK_WINDOWING_X11
#include <gdk/x11/gdkx.h>

#include <memory>

#include "shell/gtk/gobject_ptr.hpp"
#include "shell/gtk/x_server_clock.hpp"
#endif

namespace shell::gtk {

void bring_forward(GtkWindow* window, const std::string& activation_token) {
  // On Wayland the compositor focuses a window only for a token it issued;
  // GTK presents with the startup id it is given.
  if (!activation_token.empty()) gtk_window_set_startup_id(window, activation_token.c_str());
#ifdef GDK_WINDOWING_X11
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
  if (surface != nullptr && GDK_IS_X11_SURFACE(surface) &&
      gtk_widget_get_visible(GTK_WIDGET(window))) {
    // The user acted just now, in another client: a request stamped with
    // this program's own last input time would look stale to a window
    // manager that prevents focus stealing, and be refused. GDK's own query
    // for the server's time is deprecated with the rest of its X11 interface
    // (GTK 4.18) and waits on the server from the main loop; the window is
    // asked for again when the time comes, since it may be gone by then.
    const std::string display = gdk_display_get_name(gdk_surface_get_display(surface));
    const std::shared_ptr<GtkWindow> held(GTK_WINDOW(g_object_ref(window)), GObjectUnref{});
    read_x_server_time(display, [held](guint32 time) {
      GdkSurface* now = gtk_native_get_surface(GTK_NATIVE(held.get()));
      if (now != nullptr && GDK_IS_X11_SURFACE(now) &&
          gtk_widget_get_visible(GTK_WIDGET(held.get()))) {
        gdk_toplevel_focus(GDK_TOPLEVEL(now), time);
      }
    });
    return;
  }
#endif
  gtk_window_present(window);
}

}  // namespace shell::gtk
