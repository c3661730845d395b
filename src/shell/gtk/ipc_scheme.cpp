/*
 * Serves bridge calls that arrive as requests on the custom scheme. on_request gathers the method,
 * path and headers and has the document session read them; an outcome that is not a call is
 * answered on the spot, while a call is dispatched with a responder. That responder is given a
 * RequestAnswer, whose reference keeps the WebKit request alive until the result is written. Both
 * routes end in answer(), which builds the body, status and headers.
 */
#include "shell/gtk/ipc_scheme.hpp"

#include <libsoup/soup.h>
#include <nlohmann/json_fwd.hpp>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "bridge/bridge_script.hpp"
#include "bridge/request_decoder.hpp"
#include "shell/answer_once.hpp"
#include "shell/bridge_transport.hpp"
#include "shell/document_session.hpp"
#include "shell/gtk/bridge_attachment.hpp"
#include "shell/gtk/gobject_ptr.hpp"
#include "shell/gtk/main_loop.hpp"

namespace shell::gtk {

namespace {

void answer(WebKitURISchemeRequest* request, const transport::DirectAnswer& reply) {
  const std::string& body = reply.body;
  auto size = static_cast<gssize>(body.size());
  // The stream may be read after reply is gone, so it gets its own copy of the bytes, which g_free
  // releases.
  GInputStream* stream =
      g_memory_input_stream_new_from_data(g_memdup2(body.data(), body.size()), size, g_free);
  GObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream, size));
  // The response holds its own reference to the stream; this drops the local one.
  g_object_unref(stream);
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(reply.status), nullptr);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : transport::answer_headers()) {
    const std::string text(value);
    // The content type is a property of the response with its own setter; the other headers go
    // into the list.
    if (name == "Content-Type") {
      webkit_uri_scheme_response_set_content_type(response.get(), text.c_str());
    } else {
      soup_message_headers_append(headers, std::string(name).c_str(), text.c_str());
    }
  }
  // Takes ownership of headers, so they are not freed here.
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// The scheme's half of one call's answer: holds the request until then.
class RequestAnswer final : public CallAnswer {
 public:
  // The answer may come after on_request has returned, so the request needs a reference of its
  // own.
  explicit RequestAnswer(WebKitURISchemeRequest* request)
      : request_(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request))) {}
  RequestAnswer(const RequestAnswer&) = delete;
  RequestAnswer& operator=(const RequestAnswer&) = delete;
  ~RequestAnswer() override { g_object_unref(request_); }

  std::string encode(bool /*ok*/, const nlohmann::json& value) const override {
    return transport::answer_body(value);
  }
  void send(bool ok, std::string text) override {
    answer(request_, {ok ? transport::status_ok : transport::status_refused, std::move(text)});
  }
  // Finished now with the answer that the page script never settles:
  // nothing of the call is held until the document goes.
  void unanswered() override {
    // The dereference relies on answer_without_call giving an answer for an Unanswered outcome.
    answer(request_, *transport::answer_without_call(bridge::request::Unanswered{}));
  }

 private:
  WebKitURISchemeRequest* request_;
};

// Nullopt means the header is absent; an empty view means it is present but empty. The view points
// into the request's headers and must not outlive them.
std::optional<std::string_view> header(SoupMessageHeaders* headers, const char* name) {
  const char* value = headers != nullptr ? soup_message_headers_get_one(headers, name) : nullptr;
  if (value == nullptr) return std::nullopt;
  return std::string_view(value);
}

void on_request(WebKitURISchemeRequest* request, gpointer /*data*/) {
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  auto session = view != nullptr ? session_of(view) : nullptr;
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  const char* path = webkit_uri_scheme_request_get_path(request);
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const bridge::RequestHead head{
      .method = method != nullptr ? method : "",
      .path = path != nullptr ? path : "",
      .origin = header(headers, "Origin"),
      .key = header(headers, std::string(bridge::key_header).c_str()),
      .arguments = header(headers, std::string(bridge::arguments_header).c_str()),
      .call_id = header(headers, std::string(bridge::call_header).c_str()),
  };
  // The request's body is never asked for (see request_decoder.hpp).
  bridge::RequestOutcome outcome = DocumentSession::read_request(session.get(), head);
  if (auto direct = transport::answer_without_call(outcome)) {
    answer(request, *direct);
    return;
  }
  // Session may be null above, so this relies on read_request giving no Call for a null session.
  session->dispatch(std::get<bridge::Call>(std::move(outcome)),
                    std::make_shared<AnswerOnceResponder>(
                        &post_to_main, std::make_shared<RequestAnswer>(request)));
}

}  // namespace

void register_ipc_scheme(WebKitWebContext* context) {
  static std::set<WebKitWebContext*> registered;
  // Insert reports false for a context already in the set, so two views sharing one context
  // register the scheme once.
  if (!registered.insert(context).second) return;
  const std::string scheme(transport::scheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), &on_request, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace shell::gtk
