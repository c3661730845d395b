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
// judged as a page with no address, which no grant admits:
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
// the caller: the decoder only scans and parses (see message_decoder.hpp).
#include "shell/gtk/script_message_bridge.hpp"

#include <atomic>
#include <string>

#include "bridge/bridge_script.hpp"
#include "bridge/message_decoder.hpp"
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

gboolean on_message(WebKitUserContentManager* /*manager*/, JSCValue* value,
                    WebKitScriptMessageReply* reply, gpointer data) {
  auto* view = static_cast<WebKitWebView*>(data);
  auto link = BridgeLink::of(view);
  if (!link || !link->sink || !jsc_value_is_string(value)) {
    return FALSE;  // not ours: WebKit rejects the page's promise
  }
  g_autofree char* raw = jsc_value_to_string(value);
  auto decoded = bridge::decode_message(raw != nullptr ? raw : "");
  if (!decoded) {
    return FALSE;
  }
  bridge::Call call = std::move(decoded->call);
  const bool claimed_local =
      link->front_end && bridge::judge_origin(decoded->claimed_origin, *link->front_end).kind ==
                             config::OriginKind::local;
  call.page_address =
      link->main_frame_is_local() && claimed_local ? decoded->claimed_origin : "null";
  call.window_label = link->window_label;
  call.webview_label = link->webview_label;
  link->sink(std::move(call),
             std::make_shared<ReplyResponder>(link, reply, jsc_value_get_context(value)),
             link->channel_sender());
  return TRUE;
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
