#include "bridge/identifier.hpp"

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
  return ServiceCommand{rest.substr(0, bar), rest.substr(bar + 1)};
}

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string identifier_from_path(std::string_view path) {
  if (path.starts_with('/')) path.remove_prefix(1);
  std::string out;
  out.reserve(path.size());
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (path[i] == '%' && i + 2 < path.size()) {
      const int high = hex_value(path[i + 1]);
      const int low = hex_value(path[i + 2]);
      if (high >= 0 && low >= 0) {
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    out.push_back(path[i]);
  }
  return out;
}

}  // namespace bridge
