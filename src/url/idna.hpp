// Domain to ASCII (URL Standard 3.3) on top of ICU's UTS #46 implementation.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace url::idna {

// The ASCII form of `domain` (UTF-8), or nullopt where UTS #46 processing
// reports an error or yields the empty string. `be_strict` turns on the STD3
// rules and the DNS length limits; the URL parser itself never asks for them.
std::optional<std::string> domain_to_ascii(std::string_view domain, bool be_strict = false);

}  // namespace url::idna
