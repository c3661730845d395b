// One admitted page command on its way to a service, with the means to
// answer it once and to send messages on the page's callback channels.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>
#include <nlohmann/json_fwd.hpp>

#include "config/access_rules.hpp"

namespace shell {

// Delivers one JSON message to the page-side callback registered under a
// channel number, in the order sent, and tells whether the document that
// holds those callbacks is still the web view's: what a page registers ends
// with its document. Safe to call from any thread.
class ChannelSender {
 public:
  using Send = std::function<void(std::uint32_t channel, nlohmann::json message)>;
  using Alive = std::function<bool()>;

  ChannelSender() = default;
  template <class F>
  requires(!std::is_same_v<std::remove_cvref_t<F>, ChannelSender> &&
           std::is_invocable_v<F&, std::uint32_t, nlohmann::json>)
      ChannelSender(F send, Alive alive = {})  // NOLINT(google-explicit-constructor)
      : send_(std::move(send)), alive_(std::move(alive)) {}

  void operator()(std::uint32_t channel, nlohmann::json message) const {
    if (send_) send_(channel, std::move(message));
  }
  explicit operator bool() const { return static_cast<bool>(send_); }
  // False once the document has gone; a sender that cannot tell (a test's,
  // say) answers true.
  bool document_alive() const { return !alive_ || alive_(); }

 private:
  Send send_;
  Alive alive_;
};

class Responder {
 public:
  virtual ~Responder() = default;
  virtual void resolve(nlohmann::json value) = 0;
  virtual void reject(nlohmann::json error) = 0;
};

struct Invocation {
  std::string service;       // "notification"
  std::string command;       // "notify"
  nlohmann::json arguments;  // the page's named arguments (an object)
  std::string window_label;
  std::string webview_label;
  std::shared_ptr<Responder> responder;
  ChannelSender send_to_channel;
  // The grants that admitted the call, for a command that consults scopes.
  std::vector<config::CommandGrant> grants;
};

}  // namespace shell
