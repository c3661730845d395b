#include "bridge/bridge_script.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "bridge/bridge_key.hpp"
#include "bridge/limits.hpp"
#include "bridge/messages.hpp"

namespace bridge {

namespace scripts {
extern const std::string_view bridge;              // bridge_script.js, embedded at build time
extern const std::string_view bridge_sender;       // bridge_sender.js
extern const std::string_view bridge_page_sender;  // bridge_page_sender.js
}  // namespace scripts

std::string_view bridge_script_template() { return scripts::bridge; }

namespace {

void replace_all(std::string& text, std::string_view placeholder, std::string_view value) {
  for (auto at = text.find(placeholder); at != std::string::npos;
       at = text.find(placeholder, at + value.size())) {
    text.replace(at, placeholder.size(), value);
  }
}

// The script with the key and the bridge's bounds written in. The key's
// alphabet (Z85) and the refusal text have no quote or backslash, so they
// sit in the script's string literals as they are.
std::string prepared(std::string_view source, const BridgeKey& key) {
  std::string text(source);
  replace_all(text, key_placeholder, key.reveal());
  replace_all(text, "@VELTRANO_MAX_ARGUMENT_BYTES@", std::to_string(limits::max_argument_bytes));
  replace_all(text, "@VELTRANO_MAX_ENVELOPE_HEAD_BYTES@",
              std::to_string(limits::max_envelope_head_bytes));
  replace_all(text, "@VELTRANO_ARGUMENTS_TOO_LARGE@", messages::arguments_too_large());
  replace_all(text, "@VELTRANO_MAX_IDENTIFIER_BYTES@",
              std::to_string(limits::max_identifier_bytes));
  replace_all(text, "@VELTRANO_IDENTIFIER_TOO_LONG@", messages::identifier_too_long());
  return text;
}

}  // namespace

std::string prepare_bridge_script(const BridgeKey& key, Transport transport) {
  std::string text = prepared(scripts::bridge, key);
  replace_all(text, "@VELTRANO_REQUESTS_FIRST@",
              transport == Transport::requests_first ? "true" : "false");
  return text;
}

std::string prepare_sender_script(const BridgeKey& key) {
  return prepared(scripts::bridge_sender, key);
}

std::string prepare_page_sender_script(const BridgeKey& key) {
  return prepared(scripts::bridge_page_sender, key);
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
