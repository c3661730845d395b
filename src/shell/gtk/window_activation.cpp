#include "shell/gtk/window_activation.hpp"

#include <string>

#ifdef GDK_WINDOWING_X11
#include <X11/X.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/x11/gdkx.h>
#endif

namespace shell::gtk {

namespace {

#ifdef GDK_WINDOWING_X11
// The X server's clock now, as every X event carries it. GDK's own query
// for it is deprecated with the rest of its X11 interface (GTK 4.18) and has
// no replacement, so it is read here as that query did: a change of a
// property on a window of our own, whose notification carries the server's
// time. A connection of its own keeps the event away from GDK's queue; it
// is opened only when the user answers a notification.
guint32 x_server_time(GdkDisplay* display) {
  Display* connection = XOpenDisplay(gdk_display_get_name(display));
  if (connection == nullptr) return GDK_CURRENT_TIME;
  const Window window = XCreateSimpleWindow(connection, DefaultRootWindow(connection), 0, 0, 1, 1,
                                            0, 0, 0);  // never mapped
  XSelectInput(connection, window, PropertyChangeMask);
  const Atom name = XInternAtom(connection, "_VELTRANO_SERVER_TIME", False);
  // Appending nothing still changes the property, and the server reports it.
  XChangeProperty(connection, window, name, XA_STRING, 8, PropModeAppend, nullptr, 0);
  XEvent event{};
  XWindowEvent(connection, window, PropertyChangeMask, &event);
  XDestroyWindow(connection, window);
  XCloseDisplay(connection);
  return static_cast<guint32>(event.xproperty.time);
}
#endif

}  // namespace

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
    // manager that prevents focus stealing, and be refused.
    gdk_toplevel_focus(GDK_TOPLEVEL(surface), x_server_time(gdk_surface_get_display(surface)));
    return;
  }
#endif
  gtk_window_present(window);
}

}  // namespace shell::gtk
