#include "shell/gtk/menubar_focus_fix.hpp"

namespace shell::gtk {

namespace {

struct Watch {
  GtkWidget* menubar;
  GtkWidget* web_view;
  GtkEventController* motion;
};

bool a_menu_is_open(GtkWidget* widget) {
  for (GtkWidget* child = gtk_widget_get_first_child(widget); child != nullptr;
       child = gtk_widget_get_next_sibling(child)) {
    if (GTK_IS_POPOVER(child) && gtk_widget_get_visible(child)) return true;
    if (a_menu_is_open(child)) return true;
  }
  return false;
}

// Only focus that the bar holds is moved: focus the user put elsewhere stays.
void give_focus_back(const Watch& watch) {
  GtkRoot* root = gtk_widget_get_root(watch.menubar);
  if (root == nullptr || a_menu_is_open(watch.menubar)) return;
  GtkWidget* focus = gtk_root_get_focus(root);
  if (focus != nullptr &&
      (focus == watch.menubar || gtk_widget_is_ancestor(focus, watch.menubar))) {
    gtk_widget_grab_focus(watch.web_view);
  }
}

void on_pointer_left(GtkEventControllerMotion*, gpointer data) {
  give_focus_back(*static_cast<Watch*>(data));
}

// A menu closed while the pointer is outside the bar: there will be no
// "leave" to act on, so act once GTK has finished closing it.
void on_menu_closed(GtkPopover*, gpointer data) {
  auto* watch = static_cast<Watch*>(data);
  g_object_ref(watch->menubar);
  g_idle_add_once(
      [](gpointer bar) {
        // The reference taken above ends with this run.
        g_autoptr(GtkWidget) menubar = static_cast<GtkWidget*>(bar);
        auto* live = static_cast<Watch*>(g_object_get_data(G_OBJECT(menubar), "vel-focus-watch"));
        if (live != nullptr && !gtk_event_controller_motion_contains_pointer(
                                   GTK_EVENT_CONTROLLER_MOTION(live->motion))) {
          give_focus_back(*live);
        }
      },
      watch->menubar);
}

void watch_menus(GtkWidget* widget, Watch* watch) {
  for (GtkWidget* child = gtk_widget_get_first_child(widget); child != nullptr;
       child = gtk_widget_get_next_sibling(child)) {
    if (GTK_IS_POPOVER(child)) {
      g_signal_connect(child, "closed", G_CALLBACK(on_menu_closed), watch);
    } else {
      watch_menus(child, watch);
    }
  }
}

}  // namespace

void return_focus_from_menubar(GtkWidget* menubar, GtkWidget* web_view) {
  GtkEventController* motion = gtk_event_controller_motion_new();
  // The watch lives as long as the bar; the web view shares the bar's window.
  auto* watch = new Watch{menubar, web_view, motion};
  g_object_set_data_full(G_OBJECT(menubar), "vel-focus-watch", watch,
                         [](gpointer data) { delete static_cast<Watch*>(data); });
  g_signal_connect(motion, "leave", G_CALLBACK(on_pointer_left), watch);
  gtk_widget_add_controller(menubar, motion);
  watch_menus(menubar, watch);
}

}  // namespace shell::gtk
