/* The smallest GTK 4 + WebKitGTK 6 program that shows one address the way the
 * application does: one window, web view content 1280x820, persistent website
 * data. Start-up time and memory of the application are measured against it,
 * and the end-to-end rig proves itself with it. */
#include <gtk/gtk.h>
#include <webkit/webkit.h>

static void on_destroy(GtkWidget* window, gpointer loop) {
  (void)window;
  g_main_loop_quit(loop);
}

/* Website data lives where the application keeps its own, so a profile that
 * survives a restart keeps the cookies of the previous run. */
static WebKitNetworkSession* persistent_session(void) {
  g_autofree char* data = g_build_filename(g_get_user_data_dir(), "webkit-reference", NULL);
  g_autofree char* cache = g_build_filename(g_get_user_cache_dir(), "webkit-reference", NULL);
  g_autofree char* cookies = g_build_filename(data, "cookies.sqlite", NULL);
  WebKitNetworkSession* session = webkit_network_session_new(data, cache);
  /* The session alone keeps cookies in memory only. */
  webkit_cookie_manager_set_persistent_storage(webkit_network_session_get_cookie_manager(session),
                                               cookies, WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  return session;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    g_printerr("usage: %s URL\n", argv[0]);
    return 2;
  }
  if (!gtk_init_check()) {
    g_printerr("webkit-reference: cannot open a display\n");
    return 1;
  }

  WebKitNetworkSession* session = persistent_session();
  GtkWidget* view = g_object_new(WEBKIT_TYPE_WEB_VIEW, "network-session", session, NULL);
  g_object_unref(session);

  GtkWidget* window = gtk_window_new();
  gtk_window_set_title(GTK_WINDOW(window), "webkit-reference");
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 820);
  gtk_window_set_child(GTK_WINDOW(window), view);

  GMainLoop* loop = g_main_loop_new(NULL, FALSE);
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), loop);

  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
  gtk_window_present(GTK_WINDOW(window));
  g_main_loop_run(loop);
  g_main_loop_unref(loop);
  return 0;
}
