// Why calls through the message handler are judged the way they are.
//
// A script message handler is reachable from every frame of the web view,
// cross-origin iframes included, and WebKit tells us nothing about which
// frame posted a message. Judging such a call by the main frame's address
// alone is NOT sound: an iframe of another site inside the hosted
// application would borrow the hosted application's rights.
//
// What a message does carry is the bridge key, and the key never reaches a
// sub-frame: the bridge script that holds it is injected into top-frame
// documents only, keeps it in a closure, and puts it only into requests to
// our own scheme and messages to this handler, neither of which another
// frame can observe. A frame that lacks the key fails the key check and gets
// no answer at all. So a message is admitted as local only when all of these
// hold, and is otherwise judged as a page with no address, which no grant
// admits:
//   - the main frame's committed document is one of the application's own
//     pages (judged on commit, not on the address of a load still in
//     flight, which a departing page could trigger itself);
//   - the origin that the bridge script captured in the posting document at
//     its start is local too (a departing sign-in page, say, reports its own
//     origin whatever the main frame has become meanwhile);
//   - and the gate then finds the right key.
// Remote grants are never needed here: every address the remote pattern
// admits is also a local one.
#include "shell/gtk/script_message_bridge.hpp"

#include <atomic>
#include <string>

#include "bridge/bridge_script.hpp"
#include "bridge/origin.hpp"
#include "shell/gtk/ipc_bridge_link.hpp"
#include "shell/gtk/ipc_main_thread.hpp"

namespace shell::gtk {

namespace {

using Json = nlohmann::json;

// Replies with an envelope text {"ok":..,"value"|"error":..}; the page
// script unwraps it. Same threading rules as the request transport.
class ReplyResponder final : public Responder {
 public:
  ReplyResponder(std::shared_ptr<BridgeLink> link, WebKitScriptMessageReply* reply,
                 JSCContext* context)
      : link_(std::move(link)),
        reply_(webkit_script_message_reply_ref(reply)),
        context_(JSC_CONTEXT(g_object_ref(context))),
        generation_(link_->generation) {}
  ReplyResponder(const ReplyResponder&) = delete;
  ReplyResponder& operator=(const ReplyResponder&) = delete;

  ~ReplyResponder() override {
    const bool answered = answered_.exchange(true);
    post_to_main(
        [link = link_, reply = reply_, context = context_, generation = generation_, answered] {
          auto release = [reply, context] {
            webkit_script_message_reply_unref(reply);
            g_object_unref(context);
          };
          if (answered) {
            release();
          } else {
            link->hold_unanswered(generation, release);
          }
        });
  }

  void resolve(Json value) override { send(Json{{"ok", true}, {"value", std::move(value)}}); }
  void reject(Json error) override { send(Json{{"ok", false}, {"error", std::move(error)}}); }

 private:
  void send(Json envelope) {
    if (answered_.exchange(true)) return;
    std::string text = envelope.dump(-1, ' ', false, Json::error_handler_t::replace);
    webkit_script_message_reply_ref(reply_);
    g_object_ref(context_);
    post_to_main([reply = reply_, context = context_, text = std::move(text)] {
      JSCValue* value = jsc_value_new_string(context, text.c_str());
      webkit_script_message_reply_return_value(reply, value);
      g_object_unref(value);
      webkit_script_message_reply_unref(reply);
      g_object_unref(context);
    });
  }

  std::shared_ptr<BridgeLink> link_;
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
  std::uint64_t generation_;
  std::atomic<bool> answered_{false};
};

std::string text_of(const Json& message, const char* key) {
  auto found = message.find(key);
  return found != message.end() && found->is_string() ? found->get<std::string>() : "";
}

gboolean on_message(WebKitUserContentManager* /*manager*/, JSCValue* value,
                    WebKitScriptMessageReply* reply, gpointer data) {
  auto* view = static_cast<WebKitWebView*>(data);
  auto link = BridgeLink::of(view);
  if (!link || !link->sink || !jsc_value_is_string(value)) {
    return FALSE;  // not ours: WebKit rejects the page's promise
  }
  g_autofree char* raw = jsc_value_to_string(value);
  Json message = Json::parse(raw != nullptr ? raw : "", nullptr, false);
  if (!message.is_object()) {
    return FALSE;
  }
  bridge::Call call;
  call.identifier = text_of(message, "cmd");
  call.arguments = message.contains("args") ? message["args"] : Json();
  const std::string claimed = text_of(message, "origin");
  const bool claimed_local =
      link->front_end &&
      bridge::judge_origin(claimed, *link->front_end).kind == config::OriginKind::local;
  call.page_address = link->main_frame_is_local() && claimed_local ? claimed : "null";
  call.window_label = link->window_label;
  call.webview_label = link->webview_label;
  call.key = text_of(message, "key");
  link->sink(std::move(call),
             std::make_shared<ReplyResponder>(link, reply, jsc_value_get_context(value)),
             link->channel_sender());
  return TRUE;
}

}  // namespace

void attach_script_message_handler(WebKitWebView* view) {
  WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view);
  const std::string name(bridge::message_handler_name);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, name.c_str(),
                                                                         nullptr);
  const std::string signal = "script-message-with-reply-received::" + name;
  g_signal_connect_object(manager, signal.c_str(), G_CALLBACK(&on_message), view, GConnectFlags{});
}

}  // namespace shell::gtk
