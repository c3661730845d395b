// URL Pattern Standard, "Canonicalization": the encoding callbacks that turn
// the fixed text of each component into the form the URL parser would give
// it, by running that text through the URL parser on a dummy URL.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "urlpattern/pattern_error.hpp"

namespace urlpattern {

Result<std::string> canonicalize_protocol(std::string_view value);
Result<std::string> canonicalize_username(std::string_view value);
Result<std::string> canonicalize_password(std::string_view value);
Result<std::string> canonicalize_hostname(std::string_view value);
Result<std::string> canonicalize_ipv6_hostname(std::string_view value);
// `protocol` decides which port is the default one (and dropped).
Result<std::string> canonicalize_port(std::string_view value,
                                      std::optional<std::string_view> protocol = {});
Result<std::string> canonicalize_pathname(std::string_view value);
Result<std::string> canonicalize_opaque_pathname(std::string_view value);
Result<std::string> canonicalize_search(std::string_view value);
Result<std::string> canonicalize_hash(std::string_view value);

}  // namespace urlpattern
