#include "shell/cocoa/bridge_message_handler.hpp"

#include <memory>
#include <string>
#include <utility>

#include "bridge/limits.hpp"
#include "shell/cocoa/main_thread.hpp"
#include "shell/cocoa/ns_text.hpp"
#include "shell/session/answer_once.hpp"
#include "shell/session/bridge_transport.hpp"
#include "shell/session/document_session.hpp"

namespace {

namespace transport = shell::transport;
using ReplyHandler = void (^)(id _Nullable reply, NSString* _Nullable errorMessage);

// The message handler's half of one call's answer: the envelope text that
// the bridge script unwraps. Held unanswered (a wrong key), the reply
// handler stays in the session until the document goes, so the page's
// promise never settles meanwhile.
class ReplyAnswer final : public shell::CallAnswer {
 public:
  explicit ReplyAnswer(ReplyHandler reply) : reply_(reply) {}

  std::string encode(bool ok, const nlohmann::json& value) const override {
    return transport::reply_envelope(ok, value);
  }
  void send(bool /*ok*/, std::string text) override { reply_(shell::cocoa::ns_text(text), nil); }

 private:
  ReplyHandler reply_;
};

}  // namespace

@implementation VelBridgeMessageHandler {
  std::shared_ptr<shell::DocumentSession> _session;
}

- (instancetype)initWithSession:(std::shared_ptr<shell::DocumentSession>)session {
  if ((self = [super init])) _session = std::move(session);
  return self;
}

- (void)userContentController:(WKUserContentController*)userContentController
      didReceiveScriptMessage:(WKScriptMessage*)message
                 replyHandler:(void (^)(id _Nullable, NSString* _Nullable))replyHandler {
  (void)userContentController;
  if (!_session->takes_calls() || ![message.body isKindOfClass:[NSString class]]) {
    replyHandler(nil, @"not a bridge message");
    return;
  }
  // Every UTF-16 code unit is at least one byte of UTF-8: a longer string is
  // larger than the envelope's bound whatever it holds, and is refused
  // before it is converted (the sender refuses such calls itself).
  NSString* body = message.body;
  if (body.length > bridge::limits::max_envelope_bytes) {
    replyHandler(nil, @"not a bridge message");
    return;
  }
  const bool taken = _session->take_message(shell::cocoa::std_text(body), [&] {
    return std::make_shared<shell::AnswerOnceResponder>(
        &shell::cocoa::post_to_main, std::make_shared<ReplyAnswer>(replyHandler), _session);
  });
  if (!taken) replyHandler(nil, @"not a bridge message");
}

@end
