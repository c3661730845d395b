#include "shell/cocoa/bridge_message_handler.hpp"

#include <atomic>
#include <string>
#include <utility>

#include "shell/bridge_transport.hpp"
#include "shell/cocoa/main_thread.hpp"
#include "shell/cocoa/ns_text.hpp"

namespace {

namespace transport = shell::transport;
using ReplyHandler = void (^)(id _Nullable reply, NSString* _Nullable errorMessage);

// Replies with the envelope text that the bridge script unwraps. Dropped
// unanswered (a wrong key), the reply handler is held until the document
// goes, so the page's promise never settles meanwhile.
class ReplyResponder final : public shell::Responder {
 public:
  ReplyResponder(std::shared_ptr<shell::cocoa::BridgeSession> session, ReplyHandler reply)
      : session_(std::move(session)), reply_(reply), generation_(session_->generation) {}
  ReplyResponder(const ReplyResponder&) = delete;
  ReplyResponder& operator=(const ReplyResponder&) = delete;

  ~ReplyResponder() override {
    const bool answered = answered_.exchange(true);
    ReplyHandler reply = reply_;
    shell::cocoa::post_to_main([session = session_, reply, generation = generation_, answered] {
      if (answered) return;
      session->hold_unanswered(generation, [reply] { (void)reply; });
    });
  }

  void resolve(nlohmann::json value) override { send(true, std::move(value)); }
  void reject(nlohmann::json error) override { send(false, std::move(error)); }

 private:
  void send(bool ok, nlohmann::json value) {
    if (answered_.exchange(true)) return;
    ReplyHandler reply = reply_;
    shell::cocoa::post_to_main([reply, text = transport::reply_envelope(ok, std::move(value))] {
      reply(shell::cocoa::ns_text(text), nil);
    });
  }

  std::shared_ptr<shell::cocoa::BridgeSession> session_;
  ReplyHandler reply_;
  std::uint64_t generation_;
  std::atomic<bool> answered_{false};
};

}  // namespace

@implementation VelBridgeMessageHandler {
  std::shared_ptr<shell::cocoa::BridgeSession> _session;
}

- (instancetype)initWithSession:(std::shared_ptr<shell::cocoa::BridgeSession>)session {
  if ((self = [super init])) _session = std::move(session);
  return self;
}

- (void)userContentController:(WKUserContentController*)userContentController
      didReceiveScriptMessage:(WKScriptMessage*)message
                 replyHandler:(void (^)(id _Nullable, NSString* _Nullable))replyHandler {
  (void)userContentController;
  if (!_session->sink || ![message.body isKindOfClass:[NSString class]]) {
    replyHandler(nil, @"not a bridge message");
    return;
  }
  NSString* body = message.body;
  // Counted in UTF-16 units first, so an oversized text is never copied.
  if ([body length] > transport::max_call_bytes) {
    replyHandler(nil, @"the call is too large");
    return;
  }
  auto call = transport::read_message(shell::cocoa::std_text(body), _session->main_frame_is_local(),
                                      _session->front_end, _session->window_label);
  if (!call) {
    replyHandler(nil, @"not a bridge message");
    return;
  }
  _session->sink(std::move(*call), std::make_shared<ReplyResponder>(_session, replyHandler),
                 _session->channel_sender());
}

@end
