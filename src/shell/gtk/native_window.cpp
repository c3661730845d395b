#include "shell/gtk/native_window.hpp"

#include "shell/gtk/app_menu.hpp"
#include "shell/window_spec.hpp"

namespace shell::gtk {

namespace {

// Files dragged onto the window belong to the shell, not to the page: the
// capture-phase target sees them before the web view does and takes them.
void take_file_drops(GtkWidget* window) {
  GtkDropTarget* target = gtk_drop_target_new(GDK_TYPE_FILE_LIST, GDK_ACTION_COPY);
  gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(target), GTK_PHASE_CAPTURE);
  g_signal_connect(
      target, "drop",
      G_CALLBACK(+[](GtkDropTarget*, const GValue*, double, double, gpointer) { return TRUE; }),
      nullptr);
  gtk_widget_add_controller(window, GTK_EVENT_CONTROLLER(target));
}

// Where the compositor leaves decorations to the client (Wayland without
// server-side decorations), GTK puts its own title bar inside the window's
// default size, taking its height from the page. It exists only once the
// window is realized, which is still before the first size is chosen.
void make_room_for_client_title_bar(GtkWidget* window, gpointer content) {
  // Once: the default size only matters for the first showing.
  constexpr const char* done = "veltrano-title-bar-room";
  if (g_object_get_data(G_OBJECT(window), done) != nullptr) return;
  g_object_set_data(G_OBJECT(window), done, GINT_TO_POINTER(1));
  int title_bar_height = 0;
  for (GtkWidget* child = gtk_widget_get_first_child(window); child != nullptr;
       child = gtk_widget_get_next_sibling(child)) {
    if (child == content) continue;
    int minimum = 0;
    int natural = 0;
    gtk_widget_measure(child, GTK_ORIENTATION_VERTICAL, -1, &minimum, &natural, nullptr, nullptr);
    title_bar_height += natural;
  }
  if (title_bar_height == 0) return;
  int width = 0;
  int height = 0;
  gtk_window_get_default_size(GTK_WINDOW(window), &width, &height);
  gtk_window_set_default_size(GTK_WINDOW(window), width, height + title_bar_height);
}

}  // namespace

GtkWindow* create_native_window(GtkApplication* application, const WindowSpec& spec,
                                WebKitWebView* view) {
  GtkWidget* window = gtk_application_window_new(application);
  gtk_window_set_title(GTK_WINDOW(window), spec.title.c_str());
  gtk_window_set_resizable(GTK_WINDOW(window), TRUE);
  gtk_window_set_decorated(GTK_WINDOW(window), TRUE);

  GtkWidget* content = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  GtkWidget* web = GTK_WIDGET(view);
  // The application's menu, as a bar above the page; the window's own
  // automatic bar would sit outside the sizes measured below.
  gtk_application_window_set_show_menubar(GTK_APPLICATION_WINDOW(window), FALSE);
  if (GtkWidget* menubar = create_menubar(application, view)) {
    gtk_box_append(GTK_BOX(content), menubar);
  }
  gtk_widget_set_hexpand(web, TRUE);
  gtk_widget_set_vexpand(web, TRUE);
  gtk_box_append(GTK_BOX(content), web);
  gtk_window_set_child(GTK_WINDOW(window), content);
  // Keys go to the page from the start, not to the first item of the bar.
  gtk_window_set_focus(GTK_WINDOW(window), web);

  // The sizes are the web view's; whatever the shell puts above it (the
  // menubar) is added on top, so the page sees exactly the inner size.
  int chrome_height = 0;
  for (GtkWidget* child = gtk_widget_get_first_child(content); child != nullptr;
       child = gtk_widget_get_next_sibling(child)) {
    if (child == web) continue;
    int minimum = 0;
    int natural = 0;
    gtk_widget_measure(child, GTK_ORIENTATION_VERTICAL, -1, &minimum, &natural, nullptr, nullptr);
    chrome_height += natural;
  }
  if (spec.min_inner_size) {
    gtk_widget_set_size_request(web, spec.min_inner_size->width, spec.min_inner_size->height);
  }
  gtk_window_set_default_size(GTK_WINDOW(window), spec.inner_size.width,
                              spec.inner_size.height + chrome_height);
  g_signal_connect(window, "realize", G_CALLBACK(make_room_for_client_title_bar), content);

  take_file_drops(window);
  return GTK_WINDOW(window);
}

}  // namespace shell::gtk
