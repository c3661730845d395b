// URLPatternInit: a pattern, or an input, given component by component.
#pragma once

#include <optional>
#include <string>

namespace urlpattern {

// Every member is optional.
struct Init {
  std::optional<std::string> protocol, username, password, hostname, port, pathname, search, hash,
      base_url;
};

}  // namespace urlpattern
