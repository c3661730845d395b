// The command bridge's refusal and argument-error texts, as pages read them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "bridge/arguments.hpp"

namespace bridge::messages {

inline constexpr std::string_view channel_prefix = "__CHANNEL__:";

// "Command plugin:opener|open_url not allowed by ACL"
std::string not_allowed_by_acl(std::string_view identifier);
// "plugin tray not found"
std::string service_not_found(std::string_view service);
// "Command cancel not found" (a service command) or the whole identifier.
std::string command_not_found(std::string_view name);
// "invalid args `options` for command `notify`: <explanation>"
std::string invalid_args(std::string_view argument, std::string_view command,
                         std::string_view explanation);
// "command notify missing required key options"
std::string missing_required_key(std::string_view command, std::string_view key);
// "invalid args for command `notify`: <why>" for arguments that could not
// be read at all: deeper or larger than the bounds of limits.hpp, or not
// JSON (arguments that serialise to nothing in the page arrive empty).
std::string unreadable_arguments(ArgumentsFault fault, std::string_view command);
// "the arguments are larger than 4194304 bytes": the explanation above for
// arguments over the size bound; the page scripts refuse such calls with
// the same words before sending them.
std::string arguments_too_large();
// "the command identifier is longer than 1024 bytes": the one refusal of an
// identifier above its bound, whoever calls and over whichever transport;
// the page scripts give it too, before sending such a call.
std::string identifier_too_long();
// "invalid channel value `x`, expected a string in the `__CHANNEL__:ID` format"
std::string invalid_channel(std::string_view value);
// "invalid type: string \"x\", expected a boolean"
std::string invalid_type(std::string_view found, std::string_view expected);
// "missing field `id`"
std::string missing_field(std::string_view field);
// One line on standard error; carries neither key.
inline constexpr std::string_view key_mismatch =
    "page command refused: the bridge key does not match this run's key";
// Written once a flood of such lines has been cut short.
inline std::string lines_left_out(std::uint64_t count) {
  return "page command refused: " + std::to_string(count) +
         " more bridge key mismatches left out of this log";
}
// Refusal of a keyed request without the arguments header (the body of a
// request is never read).
inline constexpr std::string_view request_without_arguments =
    "the bridge takes its arguments in the Veltrano-Bridge-Arguments request header";

}  // namespace bridge::messages
