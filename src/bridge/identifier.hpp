// Command identifiers: "plugin:<service>|<command>" names a service command;
// anything else names a command of the application itself.
#pragma once

#include <optional>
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

}  // namespace bridge
