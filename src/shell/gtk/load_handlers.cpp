#include "shell/gtk/load_handlers.hpp"

#include <libsoup/soup.h>

#include <string>

#include "shell/webview/download_rule.hpp"

namespace shell::gtk {

namespace {

// The raw Content-Disposition value, empty when the response has none.
std::string content_disposition(WebKitURIResponse* response) {
  SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
  if (headers == nullptr) return {};
  const char* value = soup_message_headers_get_one(headers, "Content-Disposition");
  return value != nullptr ? value : "";
}

// A response that the web view cannot show, or that asks to be saved, stops
// the load instead of becoming a download (shell/webview/download_rule); the page
// that was there stays.
gboolean on_decide_response(WebKitWebView*, WebKitPolicyDecision* decision,
                            WebKitPolicyDecisionType type, gpointer) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* response_decision = WEBKIT_RESPONSE_POLICY_DECISION(decision);
  WebKitURIResponse* response = webkit_response_policy_decision_get_response(response_decision);
  const bool can_show =
      webkit_response_policy_decision_is_mime_type_supported(response_decision) != FALSE;
  if (shell::response_decision(can_show, content_disposition(response)) == LoadDecision::cancel) {
    webkit_policy_decision_ignore(decision);
  } else {
    webkit_policy_decision_use(decision);
  }
  return TRUE;
}

// A load stopped on purpose (a refused response or download) is not an
// error for the user: no error page replaces the page that stays.
gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error, gpointer) {
  return g_error_matches(error, WEBKIT_POLICY_ERROR,
                         WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE) ||
         g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
         g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER);
}

}  // namespace

void attach_load_handlers(WebKitWebView* view) {
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_response), nullptr);
  g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), nullptr);
}

void refuse_downloads(WebKitNetworkSession* session) {
  g_signal_connect(session, "download-started",
                   G_CALLBACK(+[](WebKitNetworkSession*, WebKitDownload* download, gpointer) {
                     webkit_download_cancel(download);
                   }),
                   nullptr);
}

}  // namespace shell::gtk
