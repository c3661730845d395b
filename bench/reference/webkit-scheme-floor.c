/* What WebKit itself costs for a page-to-native round trip over a custom URL
 * scheme: webkit-reference with an "ipc" scheme whose handler answers every
 * request at once on the main thread with a fixed JSON text and the same
 * CORS headers as the application's bridge. The bridge benchmark runs the
 * page's fetch loop against it to show the floor under the request
 * transport's figures. */
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <string.h>
#include <webkit/webkit.h>

static void on_destroy(GtkWidget* window, gpointer loop) {
  (void)window;
  g_main_loop_quit(loop);
}

static void answer(WebKitURISchemeRequest* request, gpointer data) {
  (void)data;
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  const char* body = method != NULL && strcmp(method, "OPTIONS") == 0 ? "" : "\"1.0.0\"";
  const gsize size = strlen(body);
  GInputStream* stream =
      g_memory_input_stream_new_from_data(g_memdup2(body, size), (gssize)size, g_free);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, (gint64)size);
  g_object_unref(stream);
  webkit_uri_scheme_response_set_status(response, 200, NULL);
  webkit_uri_scheme_response_set_content_type(response, "application/json");
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", "*");
  soup_message_headers_append(headers, "Access-Control-Allow-Methods", "POST, OPTIONS");
  soup_message_headers_append(headers, "Access-Control-Allow-Headers",
                              "Content-Type, Veltrano-Bridge-Key");
  soup_message_headers_append(headers, "Access-Control-Max-Age", "600");
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

int main(int argc, char** argv) {
  if (argc != 2) {
    g_printerr("usage: %s URL\n", argv[0]);
    return 2;
  }
  if (!gtk_init_check()) {
    g_printerr("webkit-scheme-floor: cannot open a display\n");
    return 1;
  }
  GtkWidget* view = webkit_web_view_new();
  WebKitWebContext* context = webkit_web_view_get_context(WEBKIT_WEB_VIEW(view));
  webkit_web_context_register_uri_scheme(context, "ipc", answer, NULL, NULL);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "ipc");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "ipc");

  GtkWidget* window = gtk_window_new();
  gtk_window_set_title(GTK_WINDOW(window), "webkit-scheme-floor");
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
