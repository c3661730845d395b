/*
 * Answers questions about a window by asking GTK anew on each call and copying the results into
 * plain structs; nothing is cached here. gtk_window_reader hands both read functions to the shared
 * registry code, along with post_to_main, because GTK may be called only from the main thread.
 * Both readers use the stored window and view pointers directly, so the window's registry entry
 * must still exist when they run.
 */
#include "shell/gtk/window_queries.hpp"

#include <string>

#include "shell/builtin/registry_queries.hpp"
#include "shell/builtin/shell_queries.hpp"
#include "shell/gtk/main_loop.hpp"

namespace shell::gtk {

namespace {

bool has_state(GtkWindow* window, GdkToplevelState flag) {
  // The surface is null until the window is realized, so any state asked for before then reads as
  // false.
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
  if (surface == nullptr || !GDK_IS_TOPLEVEL(surface)) return false;
  return (gdk_toplevel_get_state(GDK_TOPLEVEL(surface)) & flag) != 0;
}

std::string theme_of(GtkWidget* widget) {
  // Must be a gboolean: g_object_get writes a whole int through the pointer, more than a bool
  // holds.
  gboolean dark = FALSE;
  g_object_get(gtk_widget_get_settings(widget), "gtk-application-prefer-dark-theme", &dark,
               nullptr);
  return dark ? "dark" : "light";
}

builtin::WindowFacts window_facts(const GtkWindowParts& parts) {
  GtkWindow* window = parts.window;
  auto* widget = GTK_WIDGET(window);
  builtin::WindowFacts facts;
  const char* title = gtk_window_get_title(window);
  facts.title = title != nullptr ? title : "";
  // GTK 4 sizes are logical already; without client-side decorations the
  // outer size is the inner one.
  facts.inner_size = {gtk_widget_get_width(widget), gtk_widget_get_height(widget)};
  facts.outer_size = facts.inner_size;
  // GTK 4 does not reveal where a window sits on the screen.
  facts.fullscreen = gtk_window_is_fullscreen(window) != FALSE;
  facts.maximized = gtk_window_is_maximized(window) != FALSE;
  facts.minimized = has_state(window, GDK_TOPLEVEL_STATE_MINIMIZED);
  facts.focused = gtk_window_is_active(window) != FALSE;
  facts.visible = gtk_widget_get_mapped(widget) != FALSE;
  facts.decorated = gtk_window_get_decorated(window) != FALSE;
  facts.resizable = gtk_window_get_resizable(window) != FALSE;
  facts.closable = gtk_window_get_deletable(window) != FALSE;
  facts.enabled = gtk_widget_get_sensitive(widget) != FALSE;
  // GTK gives this factor as an integer, so a display scaled at 1.5 is reported as 2.0.
  facts.scale_factor = static_cast<double>(gtk_widget_get_scale_factor(widget));
  facts.theme = theme_of(widget);
  return facts;
}

builtin::WebviewPlacement webview_placement(const GtkWindowParts& parts) {
  builtin::WebviewPlacement placement;
  auto* view = GTK_WIDGET(parts.view);
  graphene_point_t origin = GRAPHENE_POINT_INIT(0, 0);
  graphene_point_t at;
  // Fails when the two widgets share no common ancestor, and the position then keeps its default.
  // Fractions are cut off: 46.8 becomes 46.
  if (gtk_widget_compute_point(view, GTK_WIDGET(parts.window), &origin, &at)) {
    placement.position = {static_cast<int>(at.x), static_cast<int>(at.y)};
  }
  placement.size = {gtk_widget_get_width(view), gtk_widget_get_height(view)};
  return placement;
}

}  // namespace

GtkShellQueries::Reader gtk_window_reader() {
  return {.post = &post_to_main, .window = &window_facts, .webview = &webview_placement};
}

}  // namespace shell::gtk
