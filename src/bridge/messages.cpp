/*
 * Builds the texts by joining fixed wording with the caller's words, which are copied in
 * unescaped. Some texts nest in others: argument() puts the result of missing_required_key() or a
 * reader's explanation into invalid_args(), and unreadable_arguments() takes in
 * arguments_too_large(). The bounds are printed from the constants in limits.hpp, so changing one
 * there changes its text too.
 */
#include "bridge/messages.hpp"

#include <string>
#include <string_view>

#include "bridge/arguments.hpp"
#include "bridge/limits.hpp"

namespace bridge::messages {

std::string not_allowed_by_acl(std::string_view identifier) {
  return "Command " + std::string(identifier) + " not allowed by ACL";
}

std::string service_not_found(std::string_view service) {
  return "plugin " + std::string(service) + " not found";
}

std::string command_not_found(std::string_view name) {
  return "Command " + std::string(name) + " not found";
}

std::string invalid_args(std::string_view argument, std::string_view command,
                         std::string_view explanation) {
  return "invalid args `" + std::string(argument) + "` for command `" + std::string(command) +
         "`: " + std::string(explanation);
}

// This text and identifier_too_long() are written into string literals of the page scripts without
// escaping, so a quote or backslash in their wording would break those scripts.
std::string arguments_too_large() {
  return "the arguments are larger than " + std::to_string(limits::max_argument_bytes) + " bytes";
}

std::string identifier_too_long() {
  return "the command identifier is longer than " + std::to_string(limits::max_identifier_bytes) +
         " bytes";
}

std::string unreadable_arguments(ArgumentsFault fault, std::string_view command) {
  std::string why;
  // There is no default case: a fault added to the enum needs a case here, or `why` stays empty.
  switch (fault) {
    case ArgumentsFault::not_json:
      why = "the arguments are not a JSON value";
      break;
    case ArgumentsFault::too_large:
      why = arguments_too_large();
      break;
    case ArgumentsFault::too_deep:
      why = "the arguments nest deeper than " + std::to_string(limits::max_argument_depth) +
            " levels";
      break;
  }
  return "invalid args for command `" + std::string(command) + "`: " + why;
}

std::string missing_required_key(std::string_view command, std::string_view key) {
  return "command " + std::string(command) + " missing required key " + std::string(key);
}

std::string invalid_channel(std::string_view value) {
  // read_channel() tests for this same constant, so the form named here is the one it accepts.
  return "invalid channel value `" + std::string(value) + "`, expected a string in the `" +
         std::string(channel_prefix) + "ID` format";
}

std::string invalid_type(std::string_view found, std::string_view expected) {
  return "invalid type: " + std::string(found) + ", expected " + std::string(expected);
}

std::string missing_field(std::string_view field) {
  return "missing field `" + std::string(field) + "`";
}

}  // namespace bridge::messages
