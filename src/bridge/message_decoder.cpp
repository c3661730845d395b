/*
 * Splits a posted text at its first line break, parses the short head and hands the rest unparsed
 * to set_arguments(). Size, line end and depth are tested before the head reaches the parser, so
 * the order of these steps matters. A malformed head yields NotAnEnvelope, whereas an overlong
 * identifier or faulty arguments are recorded in the call.
 */
#include "bridge/message_decoder.hpp"

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "bridge/arguments.hpp"
#include "bridge/call.hpp"
#include "bridge/json_bounds.hpp"
#include "bridge/limits.hpp"
#include "support/expected.hpp"

namespace bridge {

namespace {

using Json = nlohmann::json;

// The pointer refers into `object`, which must outlive it; null means the field is missing or not
// a string.
const std::string* string_field(const Json& object, const char* name) {
  auto found = object.find(name);
  return found != object.end() && found->is_string() ? found->get_ptr<const std::string*>()
                                                     : nullptr;
}

}  // namespace

support::expected<DecodedMessage, NotAnEnvelope> decode_message(std::string_view raw) {
  if (raw.size() > limits::max_envelope_bytes) return support::unexpected(NotAnEnvelope{});
  // No line break at all (npos) is past the head's bound too.
  const std::size_t line_end = raw.find('\n');
  if (line_end > limits::max_envelope_head_bytes) {
    return support::unexpected(NotAnEnvelope{});
  }
  const std::string_view head_text = raw.substr(0, line_end);
  // The head is flat: one level of braces.
  if (check_json_bounds(head_text, 1, head_text.size())) {
    return support::unexpected(NotAnEnvelope{});
  }
  const Json head = Json::parse(head_text, nullptr, /*allow_exceptions=*/false);
  if (!head.is_object()) return support::unexpected(NotAnEnvelope{});
  const std::string* cmd = string_field(head, "cmd");
  const std::string* origin = string_field(head, "origin");
  const std::string* key = string_field(head, "key");
  if (cmd == nullptr || origin == nullptr || key == nullptr) {
    return support::unexpected(NotAnEnvelope{});
  }
  const std::string* resent = string_field(head, "call");
  // Without the contains() test, a "call" that is not a string would pass for an absent one.
  if (head.contains("call") && resent == nullptr) return support::unexpected(NotAnEnvelope{});
  DecodedMessage out;
  if (cmd->size() > limits::max_identifier_bytes) {
    out.call.identifier_too_long = true;
  } else {
    out.call.identifier = *cmd;
  }
  out.call.key = *key;
  out.claimed_origin = *origin;
  if (resent != nullptr) {
    out.call.call_id = *resent;
    out.call.resent = true;
  }
  // npos has failed the head's bound above, so `line_end + 1` cannot wrap to 0; a break at the
  // very end gives empty arguments.
  set_arguments(out.call, raw.substr(line_end + 1));
  return out;
}

}  // namespace bridge
