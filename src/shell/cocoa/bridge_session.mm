#include "shell/cocoa/bridge_session.hpp"

#include "bridge/bridge_script.hpp"
#include "bridge/origin.hpp"
#include "shell/cocoa/main_thread.hpp"

namespace shell::cocoa {

void BridgeSession::committed(std::string address) {
  ++generation;
  committed_address = std::move(address);
  release_all();
}

void BridgeSession::hold_unanswered(std::uint64_t for_generation, std::function<void()> release) {
  if (view == nil || for_generation != generation) {
    release();
    return;
  }
  release_pending.push_back(std::move(release));
}

void BridgeSession::release_all() {
  auto pending = std::move(release_pending);
  release_pending.clear();
  for (auto& release : pending) release();
}

bool BridgeSession::main_frame_is_local() const {
  if (!front_end || committed_address.empty()) return false;
  return bridge::judge_origin(committed_address, *front_end).kind == config::OriginKind::local;
}

ChannelSender BridgeSession::channel_sender() {
  std::weak_ptr<BridgeSession> weak = weak_from_this();
  const std::uint64_t for_generation = generation;
  return [weak, for_generation](std::uint32_t channel, nlohmann::json message) {
    // Escaped to ASCII, so that the text is a valid script whatever the
    // message holds.
    std::string text = bridge::channel_delivery_script(
        channel, message.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace));
    post_to_main([weak, for_generation, text = std::move(text)] {
      auto session = weak.lock();
      if (!session || session->generation != for_generation) return;
      WKWebView* view = session->view;
      if (view == nil) return;
      NSString* script = [[NSString alloc] initWithBytes:text.data()
                                                  length:text.size()
                                                encoding:NSUTF8StringEncoding];
      if (script == nil) return;
      [view evaluateJavaScript:script completionHandler:nil];
    });
  };
}

}  // namespace shell::cocoa
