// The reason texts of URL parse failures, in one place. They are short,
// lower-case English phrases because callers print them after a prefix
// ("valid app url: invalid host").
#pragma once

#include <string_view>

namespace url::messages {

inline constexpr std::string_view missing_scheme = "missing scheme";
inline constexpr std::string_view invalid_scheme = "invalid scheme";
inline constexpr std::string_view missing_host = "missing host";
inline constexpr std::string_view invalid_host = "invalid host";
inline constexpr std::string_view invalid_domain = "invalid domain";
inline constexpr std::string_view invalid_ipv4 = "invalid IPv4 address";
inline constexpr std::string_view invalid_ipv6 = "invalid IPv6 address";
inline constexpr std::string_view invalid_port = "invalid port";
inline constexpr std::string_view invalid_base = "invalid base URL";
inline constexpr std::string_view value_refused = "value refused for this URL";

}  // namespace url::messages
