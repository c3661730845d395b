#include "shell/gtk/ipc_scheme.hpp"

#include <libsoup/soup.h>

#include <atomic>
#include <set>
#include <string>

#include "bridge/bridge_script.hpp"
#include "bridge/identifier.hpp"
#include "shell/gtk/gobject_ptr.hpp"
#include "shell/gtk/ipc_bridge_link.hpp"
#include "shell/gtk/ipc_main_thread.hpp"

namespace shell::gtk {

namespace {

constexpr guint status_ok = 200;
constexpr guint status_no_content = 204;
constexpr guint status_refused = 400;
constexpr guint status_wrong_method = 405;

// Any frame may read the answer to its own request: the answer carries no
// more than the frame's call earned, and every call is judged by the
// Origin header, which page script cannot set.
void add_cors_headers(SoupMessageHeaders* headers) {
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", "*");
  soup_message_headers_append(headers, "Access-Control-Allow-Methods", "POST, OPTIONS");
  soup_message_headers_append(headers, "Access-Control-Allow-Headers",
                              "Content-Type, Veltrano-Bridge-Key");
  soup_message_headers_append(headers, "Access-Control-Max-Age", "600");
  // Answers are never documents: a refusal quotes the page's own text.
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  soup_message_headers_append(headers, "Cache-Control", "no-store");
}

void answer(WebKitURISchemeRequest* request, guint status, const std::string& body) {
  auto size = static_cast<gssize>(body.size());
  GInputStream* stream =
      g_memory_input_stream_new_from_data(g_memdup2(body.data(), body.size()), size, g_free);
  GObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream, size));
  g_object_unref(stream);
  webkit_uri_scheme_response_set_status(response.get(), status, nullptr);
  webkit_uri_scheme_response_set_content_type(response.get(), "application/json");
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  add_cors_headers(headers);
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void give_up(WebKitURISchemeRequest* request) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CLOSED, "the page went away");
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

// Answers one request once, from any thread; the answer is sent on the
// main thread. Dropped unanswered (a wrong key), it keeps the request open
// until its document goes away.
class RequestResponder final : public Responder {
 public:
  RequestResponder(std::shared_ptr<BridgeLink> link, WebKitURISchemeRequest* request)
      : link_(std::move(link)),
        request_(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request))),
        generation_(link_->generation) {}

  // The last reference goes on the main thread: WebKit objects are not
  // for other threads.
  ~RequestResponder() override {
    const bool answered = answered_.exchange(true);
    post_to_main([link = link_, request = request_, generation = generation_, answered] {
      if (answered) {
        g_object_unref(request);
        return;
      }
      link->hold_unanswered(generation, [request] {
        give_up(request);
        g_object_unref(request);
      });
    });
  }

  void resolve(nlohmann::json value) override { send(status_ok, std::move(value)); }
  void reject(nlohmann::json error) override { send(status_refused, std::move(error)); }

 private:
  void send(guint status, nlohmann::json value) {
    if (answered_.exchange(true)) return;
    std::string body = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    g_object_ref(request_);
    post_to_main([request = request_, status, body = std::move(body)] {
      answer(request, status, body);
      g_object_unref(request);
    });
  }

  std::shared_ptr<BridgeLink> link_;
  WebKitURISchemeRequest* request_;  // one reference, released by the last task
  std::uint64_t generation_;
  std::atomic<bool> answered_{false};

 public:
  RequestResponder(const RequestResponder&) = delete;
  RequestResponder& operator=(const RequestResponder&) = delete;
};

std::string read_body(WebKitURISchemeRequest* request) {
  std::string body;
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  if (stream == nullptr) return body;
  char buffer[16384];
  for (;;) {
    gsize read = 0;
    if (!g_input_stream_read_all(stream, buffer, sizeof buffer, &read, nullptr, nullptr) ||
        read == 0) {
      break;
    }
    body.append(buffer, read);
    if (read < sizeof buffer) break;
  }
  g_object_unref(stream);
  return body;
}

std::string header(SoupMessageHeaders* headers, const char* name) {
  const char* value = headers != nullptr ? soup_message_headers_get_one(headers, name) : nullptr;
  return value != nullptr ? value : "";
}

// "/plugin%3Aapp%7Cversion" -> "plugin:app|version"
std::string command_of(WebKitURISchemeRequest* request) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  if (path == nullptr) return "";
  // Not g_uri_unescape_string: it fails on an escaped NUL, and the refusal
  // must name the whole identifier.
  return bridge::identifier_from_path(path);
}

void on_request(WebKitURISchemeRequest* request, gpointer /*data*/) {
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  auto link = view != nullptr ? BridgeLink::of(view) : nullptr;
  const std::string method = webkit_uri_scheme_request_get_http_method(request) != nullptr
                                 ? webkit_uri_scheme_request_get_http_method(request)
                                 : "";
  if (method == "OPTIONS") {
    answer(request, status_no_content, "");
    return;
  }
  if (method != "POST" || !link || !link->sink) {
    answer(request, status_wrong_method, "\"the bridge takes POST requests from its web views\"");
    return;
  }
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  bridge::Call call;
  call.identifier = command_of(request);
  bridge::set_arguments(call, read_body(request));
  // WebKit sets Origin to the calling frame's origin; page script cannot.
  call.page_address = header(headers, "Origin");
  call.window_label = link->window_label;
  call.webview_label = link->webview_label;
  call.key = header(headers, std::string(bridge::key_header).c_str());
  link->sink(std::move(call), std::make_shared<RequestResponder>(link, request),
             link->channel_sender());
}

}  // namespace

void register_ipc_scheme(WebKitWebContext* context) {
  static std::set<WebKitWebContext*> registered;
  if (!registered.insert(context).second) return;
  webkit_web_context_register_uri_scheme(context, ipc_scheme, &on_request, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, ipc_scheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, ipc_scheme);
}

}  // namespace shell::gtk
