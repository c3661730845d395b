#include "shell/gtk/dialogs_before_close.hpp"

namespace shell::gtk {

namespace {

constexpr const char* closing_key = "veltrano-closing-after-dialogs";

gboolean on_close_request(GtkWindow* window, gpointer /*data*/) {
  // The second time round the close goes ahead, even past a dialog that
  // would not close: the close never turns into a loop of its own.
  if (g_object_get_data(G_OBJECT(window), closing_key) != nullptr) return FALSE;
  if (!close_foreign_dialogs(gtk_window_get_application(window))) return FALSE;
  g_object_set_data(G_OBJECT(window), closing_key, GINT_TO_POINTER(1));
  // Ahead of everything else waiting, so that a busy page cannot delay it.
  g_idle_add_full(
      G_PRIORITY_HIGH,
      [](gpointer data) -> gboolean {
        g_autoptr(GtkWindow) closing = GTK_WINDOW(data);
        gtk_window_close(closing);
        return G_SOURCE_REMOVE;
      },
      g_object_ref(window), nullptr);
  return TRUE;
}

}  // namespace

bool close_foreign_dialogs(GtkApplication* application) {
  bool closed = false;
  g_autoptr(GList) toplevels = gtk_window_list_toplevels();
  for (GList* it = toplevels; it != nullptr; it = it->next) {
    GtkWindow* toplevel = GTK_WINDOW(it->data);
    if (gtk_window_get_application(toplevel) == application) continue;
    gtk_window_close(toplevel);
    closed = true;
  }
  return closed;
}

void close_dialogs_before_closing(GtkWindow* window) {
  g_signal_connect(window, "close-request", G_CALLBACK(on_close_request), nullptr);
}

}  // namespace shell::gtk
