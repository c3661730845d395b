#include "bridge/bridge_script.hpp"

#include <cstdint>
#include <string>
#include <string_view>

#include "bridge/bridge_key.hpp"

namespace bridge {

namespace scripts {
extern const std::string_view bridge;         // bridge_script.js, embedded at build time
extern const std::string_view bridge_sender;  // bridge_sender.js
}  // namespace scripts

std::string_view bridge_script_template() { return scripts::bridge; }

namespace {

std::string with_key(std::string_view source, const BridgeKey& key) {
  std::string text(source);
  // The key's alphabet (Z85) has no quote or backslash, so it sits in the
  // string literal as it is.
  if (auto at = text.find(key_placeholder); at != std::string::npos) {
    text.replace(at, key_placeholder.size(), key.reveal());
  }
  return text;
}

}  // namespace

std::string prepare_bridge_script(const BridgeKey& key) { return with_key(scripts::bridge, key); }

std::string prepare_sender_script(const BridgeKey& key) {
  return with_key(scripts::bridge_sender, key);
}

std::string channel_delivery_script(std::uint32_t channel, std::string_view message_json) {
  std::string text = "window.";
  text += channel_delivery_function;
  text += "(" + std::to_string(channel) + ", ";
  text += message_json;
  text += ");";
  return text;
}

}  // namespace bridge
