// Command identifiers: "plugin:<service>|<command>" names a service command;
// anything else names a command of the application itself.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace bridge {

inline constexpr std::string_view service_prefix = "plugin:";

struct ServiceCommand {
  std::string_view service;  // up to the first "|" after the prefix
  std::string_view command;  // after that "|"; empty when there is none
};

// The service and command an identifier names, or nullopt for an
// application command (no "plugin:" prefix). Views into `identifier`.
std::optional<ServiceCommand> split_identifier(std::string_view identifier);

// The identifier a request names in its path ("/plugin%3Aapp%7Cversion"):
// the leading "/" dropped and every %XX escape decoded, a NUL byte
// included, so that a refusal can quote the whole identifier. A "%" not
// followed by two hex digits stays as it is.
std::string identifier_from_path(std::string_view path);

}  // namespace bridge
