#include "shell/cocoa/bridge_page_world_handler.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>
#include <nlohmann/json_fwd.hpp>

#include "bridge/page_world_message.hpp"
#include "shell/cocoa/main_thread.hpp"
#include "shell/cocoa/ns_text.hpp"
#include "shell/session/answer_once.hpp"
#include "shell/session/bridge_transport.hpp"
#include "shell/session/document_session.hpp"

namespace {

// Runs an answer's script in the web view while the document that posted
// the call is still its main frame's; the sender checks its own token too.
void run_answer(WKWebView* view, const std::weak_ptr<shell::DocumentSession>& session,
                std::uint64_t generation, const std::string& script) {
  auto live = session.lock();
  if (view == nil || !live || live->generation() != generation) return;
  [view evaluateJavaScript:shell::cocoa::ns_text(script) completionHandler:nil];
}

// The page world's half of one call's answer: the reply envelope of the
// with-reply transport, handed to the sender by a script. A call dropped
// unanswered (a wrong key) is let go at once, not held until the document
// goes: every script of the page can post here without the key, as often
// as it likes, and the sender, which holds the key, never meets that case.
class PageWorldAnswer final : public shell::CallAnswer {
 public:
  PageWorldAnswer(WKWebView* view, const std::shared_ptr<shell::DocumentSession>& session,
                  std::string reference)
      : view_(view),
        session_(session),
        generation_(session->generation()),
        reference_(std::move(reference)) {}

  std::string encode(bool ok, const nlohmann::json& value) const override {
    return bridge::page_world_reply_script(reference_, shell::transport::reply_envelope(ok, value));
  }
  void send(bool /*ok*/, std::string text) override {
    run_answer(view_, session_, generation_, text);
  }

 private:
  __weak WKWebView* view_;
  std::weak_ptr<shell::DocumentSession> session_;
  std::uint64_t generation_;
  std::string reference_;
};

}  // namespace

@implementation VelBridgePageWorldHandler {
  std::shared_ptr<shell::DocumentSession> _session;
}

- (instancetype)initWithSession:(std::shared_ptr<shell::DocumentSession>)session {
  if ((self = [super init])) _session = std::move(session);
  return self;
}

- (void)userContentController:(WKUserContentController*)userContentController
      didReceiveScriptMessage:(WKScriptMessage*)message {
  (void)userContentController;
  if (!message.frameInfo.isMainFrame) return;
  WKWebView* view = message.webView;
  if (view == nil || !_session->takes_calls() || ![message.body isKindOfClass:[NSString class]]) {
    return;
  }
  // Every UTF-16 code unit is at least one byte of UTF-8: a longer string is
  // past the bound whatever it holds, and is dropped before it is copied
  // (the page side refuses such calls itself).
  NSString* body = message.body;
  if (body.length > bridge::max_page_world_message_bytes) return;
  const std::string raw = shell::cocoa::std_text(body);
  auto split = bridge::split_page_world_message(raw);
  if (!split) return;
  const std::string reference(split->reference);
  const bool taken = _session->take_message(split->envelope, [&] {
    return std::make_shared<shell::AnswerOnceResponder>(
        &shell::cocoa::post_to_main, std::make_shared<PageWorldAnswer>(view, _session, reference));
  });
  if (!taken) {
    run_answer(view, _session, _session->generation(),
               bridge::page_world_reply_script(reference, std::nullopt));
  }
}

@end
