// Why a text is not a semantic version. Each reason is followed by ": " and
// the offending part of the text, quoted.
#pragma once

#include <string_view>

namespace semver::messages {

inline constexpr std::string_view not_three_numbers =
    "expected MAJOR.MINOR.PATCH, three numbers separated by dots";
inline constexpr std::string_view not_a_number = "version number is not a decimal number";
inline constexpr std::string_view leading_zero = "number has a leading zero";
inline constexpr std::string_view too_large = "version number is too large";
inline constexpr std::string_view empty_identifier = "empty identifier";
inline constexpr std::string_view bad_character =
    "identifier may hold only ASCII letters, digits and hyphens";

}  // namespace semver::messages
