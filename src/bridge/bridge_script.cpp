#include "bridge/bridge_script.hpp"

#include <cstdint>

namespace bridge {

namespace scripts {
extern const std::string_view bridge;  // bridge_script.js, embedded at build time
}  // namespace scripts

std::string_view bridge_script_template() { return scripts::bridge; }

std::string prepare_bridge_script(const BridgeKey& key) {
  std::string text(scripts::bridge);
  // The key's alphabet (Z85) has no quote or backslash, so it sits in the
  // string literal as it is.
  if (auto at = text.find(key_placeholder); at != std::string::npos) {
    text.replace(at, key_placeholder.size(), key.reveal());
  }
  return text;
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
