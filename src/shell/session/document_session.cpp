#include "shell/session/document_session.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include <nlohmann/json_fwd.hpp>

#include "bridge/bridge_script.hpp"
#include "bridge/call.hpp"
#include "bridge/gate.hpp"
#include "bridge/message_decoder.hpp"
#include "bridge/origin.hpp"
#include "bridge/request_decoder.hpp"
#include "config/access_rules.hpp"
#include "shell/messages.hpp"
#include "shell/session/bridge_transport.hpp"
#include "shell/session/call_route.hpp"
#include "shell/session/invocation.hpp"
#include "url/url.hpp"

namespace shell {

namespace {

bool is_local(std::string_view address, const std::optional<url::Url>& front_end) {
  return front_end && !address.empty() &&
         bridge::judge_origin(address, *front_end).kind == config::OriginKind::local;
}

}  // namespace

std::string message_caller(bool main_frame_local, std::string_view claimed_origin,
                           const std::optional<url::Url>& front_end) {
  // The main frame alone is not enough: a departing page can post after the
  // next document has committed, and reports its own origin then. The
  // claimed origin alone is not enough either: it is only as good as the
  // document the sender ran in, which the main frame's commit vouches for.
  if (main_frame_local && is_local(claimed_origin, front_end)) return std::string(claimed_origin);
  return "null";
}

std::shared_ptr<DocumentSession> DocumentSession::create(Parts parts) {
  return std::shared_ptr<DocumentSession>(new DocumentSession(std::move(parts)));
}

DocumentSession::DocumentSession(Parts parts)
    : window_label_(std::move(parts.window_label)),
      front_end_(std::move(parts.front_end)),
      route_(std::move(parts.route)),
      post_to_main_(std::move(parts.post_to_main)),
      run_script_(std::move(parts.run_script)) {}

DocumentSession::~DocumentSession() { release_held(); }

void DocumentSession::committed(std::string address) {
  ++generation_;
  committed_address_ = std::move(address);
  // The document that made the unanswered calls is gone.
  release_held();
}

void DocumentSession::closed() {
  open_ = false;
  run_script_ = nullptr;
  release_held();
}

bool DocumentSession::main_frame_is_local() const {
  return is_local(committed_address_, front_end_);
}

void DocumentSession::hold_unanswered(std::uint64_t for_generation, std::function<void()> release) {
  if (!open_ || for_generation != generation_) {
    release();
    return;
  }
  held_.push_back(std::move(release));
}

void DocumentSession::release_held() {
  // A release may hold or release again (it may drop the last reference to
  // something that does): work on a list of its own.
  auto held = std::move(held_);
  held_.clear();
  for (auto& release : held) release();
}

std::string DocumentSession::message_caller(std::string_view claimed_origin) const {
  return shell::message_caller(main_frame_is_local(), claimed_origin, front_end_);
}

bool DocumentSession::take_message(std::string_view envelope, const MakeResponder& make_responder) {
  if (!route_) return false;
  auto decoded = bridge::decode_message(envelope);
  if (!decoded) return false;
  take(message_call(std::move(decoded->call), decoded->claimed_origin), make_responder());
  return true;
}

bridge::Call DocumentSession::message_call(bridge::Call call,
                                           std::string_view claimed_origin) const {
  call.page_address = message_caller(claimed_origin);
  call.window_label = window_label();
  call.webview_label = webview_label();
  return call;
}

std::optional<transport::DirectAnswer> DocumentSession::take_request(
    DocumentSession* session, const bridge::RequestHead& head,
    const MakeResponder& make_responder) {
  if (head.method != "OPTIONS" && (session == nullptr || !session->takes_calls())) {
    return transport::answer_without_call(bridge::request::WrongMethod{});
  }
  static const bridge::Judge unanswered = [](const bridge::Call&) -> bridge::Verdict {
    return bridge::Unanswered{};
  };
  auto outcome = bridge::decode_request(
      head, session != nullptr ? session->route_.judge : unanswered,
      bridge::RequestLabels{session != nullptr ? session->window_label() : "",
                            session != nullptr ? session->webview_label() : ""});
  if (auto direct = transport::answer_without_call(outcome)) return direct;
  auto& admitted = std::get<bridge::request::Admitted>(outcome);
  if (!admitted.call.call_id.empty()) session->calls_.arrived(admitted.call.call_id);
  session->route_.run(std::move(admitted.verdict), std::move(admitted.call), make_responder(),
                      session->channel_sender());
  return std::nullopt;
}

void DocumentSession::take(bridge::Call call, std::shared_ptr<Responder> responder) {
  if (!route_) return;
  if (!call.call_id.empty()) {
    if (!call.resent) {
      calls_.arrived(call.call_id);
    } else if (calls_.may_have_arrived(call.call_id)) {
      // Answered only as the gate would answer the caller: nothing at all
      // without the key.
      if (!std::holds_alternative<bridge::Unanswered>(route_.judge(call))) {
        responder->reject(std::string(messages::resent_call_arrived));
      }
      return;
    }
  }
  take_call(route_, std::move(call), std::move(responder), channel_sender());
}

ChannelSender DocumentSession::channel_sender() {
  std::weak_ptr<DocumentSession> weak = weak_from_this();
  const std::uint64_t for_generation = generation_;
  PostToMain post = post_to_main_;
  auto alive = [weak, for_generation] {
    auto session = weak.lock();
    return session && session->open_ && session->generation_ == for_generation;
  };
  auto send = [weak, for_generation, post](std::uint32_t channel, nlohmann::json message) {
    // Escaped to ASCII, so that the text is a valid script whatever the
    // message holds.
    std::string text = bridge::channel_delivery_script(
        channel, message.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace));
    post([weak, for_generation, text = std::move(text)] {
      auto session = weak.lock();
      if (!session || !session->open_ || session->generation_ != for_generation ||
          !session->run_script_) {
        return;
      }
      session->run_script_(text);
    });
  };
  return ChannelSender(std::move(send), std::move(alive));
}

}  // namespace shell
