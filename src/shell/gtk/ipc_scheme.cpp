#include "shell/gtk/ipc_scheme.hpp"

#include <libsoup/soup.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>

#include "bridge/bridge_script.hpp"
#include "bridge/request_decoder.hpp"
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

// Finishes a call that must get no answer (a wrong key) at once: the page
// script leaves the promise of this status unsettled, and the native side
// holds nothing for it. A frame without our script gets an empty refusal.
void leave_unanswered(WebKitURISchemeRequest* request) {
  answer(request, bridge::unanswered_status, "");
}

// Answers one request once, from any thread; the answer is sent on the
// main thread.
class RequestResponder final : public Responder {
 public:
  explicit RequestResponder(WebKitURISchemeRequest* request)
      : request_(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request))) {}

  // The last reference goes on the main thread: WebKit objects are not
  // for other threads. A call dropped without an answer is finished now
  // with the answer that the page script never settles: nothing of it is
  // held until the document goes.
  ~RequestResponder() override {
    const bool answered = answered_.exchange(true);
    post_to_main([request = request_, answered] {
      if (!answered) leave_unanswered(request);
      g_object_unref(request);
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

  WebKitURISchemeRequest* request_;  // one reference, released by the last task
  std::atomic<bool> answered_{false};

 public:
  RequestResponder(const RequestResponder&) = delete;
  RequestResponder& operator=(const RequestResponder&) = delete;
};

// At most `limit` + 1 bytes: enough to tell that a body is too large.
std::string read_body(WebKitURISchemeRequest* request, std::size_t limit) {
  std::string body;
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  if (stream == nullptr) return body;
  char buffer[16384];
  while (body.size() <= limit) {
    const std::size_t wanted = std::min(sizeof buffer, limit + 1 - body.size());
    gsize read = 0;
    if (!g_input_stream_read_all(stream, buffer, wanted, &read, nullptr, nullptr) || read == 0) {
      break;
    }
    body.append(buffer, read);
    if (read < wanted) break;
  }
  g_object_unref(stream);
  return body;
}

std::optional<std::string_view> header(SoupMessageHeaders* headers, const char* name) {
  const char* value = headers != nullptr ? soup_message_headers_get_one(headers, name) : nullptr;
  if (value == nullptr) return std::nullopt;
  return std::string_view(value);
}

void on_request(WebKitURISchemeRequest* request, gpointer /*data*/) {
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  auto link = view != nullptr ? BridgeLink::of(view) : nullptr;
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  const char* path = webkit_uri_scheme_request_get_path(request);
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const bridge::RequestHead head{
      .method = method != nullptr ? method : "",
      .path = path != nullptr ? path : "",
      .origin = header(headers, "Origin"),
      .key = header(headers, std::string(bridge::key_header).c_str()),
      .content_type = header(headers, "Content-Type"),
  };
  if (head.method != "OPTIONS" && (!link || !link->sink || !link->judge)) {
    answer(request, status_wrong_method, "\"the bridge takes POST requests from its web views\"");
    return;
  }
  static const bridge::Judge unanswered = [](const bridge::Call&) -> bridge::Verdict {
    return bridge::Unanswered{};
  };
  bridge::RequestOutcome outcome = bridge::decode_request(
      head, link ? link->judge : unanswered,
      [request](std::size_t limit) { return read_body(request, limit); },
      bridge::RequestLabels{link ? link->window_label : "", link ? link->webview_label : ""});

  if (std::holds_alternative<bridge::request::Preflight>(outcome)) {
    answer(request, status_no_content, "");
  } else if (std::holds_alternative<bridge::request::WrongMethod>(outcome)) {
    answer(request, status_wrong_method, "\"the bridge takes POST requests from its web views\"");
  } else if (std::holds_alternative<bridge::request::Unanswered>(outcome)) {
    leave_unanswered(request);
  } else if (auto* refused = std::get_if<bridge::request::Refused>(&outcome)) {
    answer(request, status_refused,
           nlohmann::json(refused->text)
               .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  } else {
    link->sink(std::get<bridge::Call>(std::move(outcome)),
               std::make_shared<RequestResponder>(request), link->channel_sender());
  }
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
