/*
 * Turns a request path into identifier text, and splits such text into views of service and
 * command without checking that either is non-empty.
 */
#include "bridge/identifier.hpp"

#include <optional>
#include <string>
#include <string_view>

#include "url/percent_encoding.hpp"

namespace bridge {

std::optional<ServiceCommand> split_identifier(std::string_view identifier) {
  if (!identifier.starts_with(service_prefix)) {
    return std::nullopt;
  }
  std::string_view rest = identifier.substr(service_prefix.size());
  const auto bar = rest.find('|');
  if (bar == std::string_view::npos) {
    return ServiceCommand{rest, {}};
  }
  // Later bars stay in the command: "plugin:a|b|c" gives "a" and "b|c".
  return ServiceCommand{rest.substr(0, bar), rest.substr(bar + 1)};
}

std::string identifier_from_path(std::string_view path) {
  if (path.starts_with('/')) path.remove_prefix(1);
  return url::percent_decode(path);
}

}  // namespace bridge
