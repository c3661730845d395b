// One admitted page command on its way to a service, with the means to
// answer it once and to send messages on the page's callback channels.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <nlohmann/json_fwd.hpp>

#include "config/access_rules.hpp"

namespace shell {

// Delivers one JSON message to the page-side callback registered under a
// channel number, in the order sent. Safe to call from any thread.
using ChannelSender = std::function<void(std::uint32_t channel, nlohmann::json message)>;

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
