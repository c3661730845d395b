// Every reason text the pattern library reports, in one place.
#pragma once

#include <string_view>

namespace urlpattern::messages {

// Holds the fixed reason texts that end up in PatternError::reason. They are compile-time views of
// string literals, so they stay valid for the whole run, and an error copies the text into its own
// string.
inline constexpr std::string_view invalid_pattern_char = "invalid pattern: unexpected character";
inline constexpr std::string_view bad_escape = "invalid pattern: backslash at the end";
inline constexpr std::string_view bad_name = "invalid pattern: missing name after ':'";
inline constexpr std::string_view bad_regexp_group =
    "invalid pattern: malformed regular expression group";
// Covers an opening brace without its partner, as in "{a", and a token that cannot start a part,
// such as the brace in "a}".
inline constexpr std::string_view unexpected_token =
    "invalid pattern: unbalanced group or misplaced token";
// Reported for patterns such as "/:id/:id", where the second group repeats a name already taken.
inline constexpr std::string_view duplicate_name = "invalid pattern: duplicate group name";
inline constexpr std::string_view base_url_required = "a relative pattern needs a base URL";
inline constexpr std::string_view base_url_with_init =
    "a base URL must be given inside the init, not beside it";
// Replaces whatever reason the URL parser gave for a base that does not parse.
inline constexpr std::string_view invalid_base_url = "invalid base URL";
inline constexpr std::string_view invalid_protocol = "invalid protocol";
inline constexpr std::string_view invalid_hostname = "invalid hostname";
inline constexpr std::string_view invalid_ipv6_hostname = "invalid IPv6 hostname";
inline constexpr std::string_view invalid_port = "invalid port";
inline constexpr std::string_view invalid_pathname = "invalid pathname";
inline constexpr std::string_view invalid_regex = "invalid regular expression";
inline constexpr std::string_view unsupported_regex =
    "regular expression feature not supported by this engine";
inline constexpr std::string_view regex_too_deep = "regular expression nested too deeply";

}  // namespace urlpattern::messages
