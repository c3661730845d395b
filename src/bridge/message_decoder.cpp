#include "bridge/message_decoder.hpp"

#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "bridge/arguments.hpp"
#include "bridge/call.hpp"
#include "bridge/json_bounds.hpp"
#include "support/expected.hpp"

namespace bridge {

namespace {

using Json = nlohmann::json;

const std::string* string_field(const Json& object, const char* name) {
  auto found = object.find(name);
  return found != object.end() && found->is_string() ? found->get_ptr<const std::string*>()
                                                     : nullptr;
}

}  // namespace

support::expected<DecodedMessage, NotAnEnvelope> decode_message(std::string_view raw) {
  // The envelope is flat: one level of braces, whatever its size. Its
  // strings are parsed in linear time and memory.
  if (check_json_bounds(raw, 1, raw.size())) return support::unexpected(NotAnEnvelope{});
  const Json envelope = Json::parse(raw, nullptr, /*allow_exceptions=*/false);
  if (!envelope.is_object()) return support::unexpected(NotAnEnvelope{});
  const std::string* cmd = string_field(envelope, "cmd");
  const std::string* origin = string_field(envelope, "origin");
  const std::string* key = string_field(envelope, "key");
  const std::string* args = string_field(envelope, "args");
  if (cmd == nullptr || origin == nullptr || key == nullptr || args == nullptr) {
    return support::unexpected(NotAnEnvelope{});
  }
  DecodedMessage out;
  out.call.identifier = *cmd;
  out.call.key = *key;
  out.claimed_origin = *origin;
  set_arguments(out.call, *args);
  return out;
}

}  // namespace bridge
