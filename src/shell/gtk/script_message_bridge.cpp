// Why calls through the message handler are judged the way they are.
//
// The handler is registered in the bridge's own script world, not the
// page's: only the bridge's sender script, injected into the top frame's
// documents in that world, can post to it. No page script runs in that
// world, and a frame of another document (a cross-origin iframe included)
// has no sender there, so a message always comes from the top frame's
// current or departing document, and the origin it carries was read by the
// sender in its own world, out of the page's reach.
//
// A message is admitted as local only when both hold, and is otherwise
// judged as a page with no address, which no grant admits (the caller rule
// of DocumentSession::message_caller):
//   - the main frame's committed document is one of the application's own
//     pages (judged on commit, not on the address of a load still in
//     flight, which a departing page could trigger itself);
//   - the origin that the sender captured at the posting document's start
//     is local too (a departing sign-in page, say, reports its own origin
//     whatever the main frame has become meanwhile);
// and the gate then finds the right key. Remote grants are never needed
// here: every address the remote pattern admits is also a local one.
//
// Nothing recursive runs on the page's data before the gate has admitted
// the caller: the session's decoder only scans and parses (see
// message_decoder.hpp), and the gate judges each call once.
// Nor is a message above the envelope's bound ever copied out of the
// script engine: its length is read first. The sender refuses larger calls
// itself, so such a message is no sender's.
#include "shell/gtk/script_message_bridge.hpp"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json_fwd.hpp>

#include "bridge/bridge_script.hpp"
#include "bridge/limits.hpp"
#include "shell/gtk/gobject_ptr.hpp"
#include "shell/gtk/main_loop.hpp"
#include "shell/gtk/view_session.hpp"
#include "shell/session/answer_once.hpp"
#include "shell/session/bridge_transport.hpp"
#include "shell/session/document_session.hpp"

namespace shell::gtk {

namespace {

// The message handler's half of one call's answer: an envelope text
// {"ok":..,"value"|"error":..} that the page script unwraps.
class ReplyAnswer final : public CallAnswer {
 public:
  ReplyAnswer(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)),
        context_(JSC_CONTEXT(g_object_ref(context))) {}
  ReplyAnswer(const ReplyAnswer&) = delete;
  ReplyAnswer& operator=(const ReplyAnswer&) = delete;
  ~ReplyAnswer() override {
    webkit_script_message_reply_unref(reply_);
    g_object_unref(context_);
  }

  std::string encode(bool ok, const nlohmann::json& value) const override {
    return transport::reply_envelope(ok, value);
  }
  void send(bool /*ok*/, std::string text) override {
    JSCValue* value = jsc_value_new_string(context_, text.c_str());
    webkit_script_message_reply_return_value(reply_, value);
    g_object_unref(value);
  }

 private:
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
};

// The length of a script string in UTF-16 code units, read in the script
// engine without copying the text out; nullopt when it cannot be read.
std::optional<double> script_string_length(JSCValue* value) {
  JSCContext* context = jsc_value_get_context(value);
  static constexpr char key[] = "veltrano-length-of";
  auto* length_of = static_cast<JSCValue*>(g_object_get_data(G_OBJECT(context), key));
  if (length_of == nullptr) {
    length_of = jsc_context_evaluate(context, "(function (text) { return text.length; })", -1);
    if (length_of == nullptr) return std::nullopt;
    g_object_set_data_full(G_OBJECT(context), key, length_of, g_object_unref);
  }
  // JSCValue has no g_autoptr cleanup.
  GObjectPtr<JSCValue> length(
      jsc_value_function_call(length_of, JSC_TYPE_VALUE, value, G_TYPE_NONE));
  if (!length || !jsc_value_is_number(length.get())) return std::nullopt;
  return jsc_value_to_double(length.get());
}

gboolean on_message(WebKitUserContentManager* /*manager*/, JSCValue* value,
                    WebKitScriptMessageReply* reply, gpointer data) {
  auto session = session_of(static_cast<WebKitWebView*>(data));
  if (!session || !session->takes_calls() || !jsc_value_is_string(value)) {
    return FALSE;  // not ours: WebKit rejects the page's promise
  }
  // Every code unit is at least one byte of UTF-8: a longer string is
  // larger than the envelope's bound whatever it holds.
  const auto length = script_string_length(value);
  if (!length || *length > static_cast<double>(bridge::limits::max_envelope_bytes)) {
    return FALSE;
  }
  g_autofree char* raw = jsc_value_to_string(value);
  // Held unanswered in the session: the page's promise stays unsettled
  // until its document goes.
  const bool taken = session->take_message(raw != nullptr ? raw : "", [&] {
    return std::make_shared<AnswerOnceResponder>(
        &post_to_main, std::make_shared<ReplyAnswer>(reply, jsc_value_get_context(value)), session);
  });
  return taken ? TRUE : FALSE;  // not ours: WebKit rejects the page's promise
}

}  // namespace

void attach_script_message_handler(WebKitWebView* view) {
  WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view);
  const std::string name(bridge::message_handler_name);
  const std::string world(bridge::sender_world);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, name.c_str(),
                                                                         world.c_str());
  const std::string signal = "script-message-with-reply-received::" + name;
  g_signal_connect_object(manager, signal.c_str(), G_CALLBACK(&on_message), view, GConnectFlags{});
}

}  // namespace shell::gtk
