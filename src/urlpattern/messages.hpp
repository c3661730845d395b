// Every reason text the pattern library reports, in one place.
#pragma once

namespace urlpattern::messages {

inline constexpr const char* kInvalidPatternChar = "invalid pattern: unexpected character";
inline constexpr const char* kBadEscape = "invalid pattern: backslash at the end";
inline constexpr const char* kBadName = "invalid pattern: missing name after ':'";
inline constexpr const char* kBadRegexpGroup =
    "invalid pattern: malformed regular expression group";
inline constexpr const char* kUnexpectedToken =
    "invalid pattern: unbalanced group or misplaced token";
inline constexpr const char* kDuplicateName = "invalid pattern: duplicate group name";
inline constexpr const char* kBaseUrlRequired = "a relative pattern needs a base URL";
inline constexpr const char* kBaseUrlWithInit =
    "a base URL must be given inside the init, not beside it";
inline constexpr const char* kInvalidBaseUrl = "invalid base URL";
inline constexpr const char* kInvalidProtocol = "invalid protocol";
inline constexpr const char* kInvalidHostname = "invalid hostname";
inline constexpr const char* kInvalidIpv6Hostname = "invalid IPv6 hostname";
inline constexpr const char* kInvalidPort = "invalid port";
inline constexpr const char* kInvalidPathname = "invalid pathname";
inline constexpr const char* kInvalidRegex = "invalid regular expression";
inline constexpr const char* kUnsupportedRegex =
    "regular expression feature not supported by this engine";
inline constexpr const char* kRegexTooDeep = "regular expression nested too deeply";

}  // namespace urlpattern::messages
