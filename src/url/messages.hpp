// The reason texts of URL parse failures, in one place. They are short,
// lower-case English phrases because callers print them after a prefix
// ("valid app url: invalid host").
#pragma once

namespace url::messages {

inline constexpr const char* kMissingScheme = "missing scheme";
inline constexpr const char* kInvalidScheme = "invalid scheme";
inline constexpr const char* kMissingHost = "missing host";
inline constexpr const char* kInvalidHost = "invalid host";
inline constexpr const char* kInvalidDomain = "invalid domain";
inline constexpr const char* kInvalidIpv4 = "invalid IPv4 address";
inline constexpr const char* kInvalidIpv6 = "invalid IPv6 address";
inline constexpr const char* kInvalidPort = "invalid port";
inline constexpr const char* kInvalidBase = "invalid base URL";
inline constexpr const char* kRefused = "value refused for this URL";

}  // namespace url::messages
