// Why a text is not a semantic version. Each reason is followed by ": " and
// the offending part of the text, quoted.
#pragma once

#include <string_view>

namespace semver::messages {

inline constexpr std::string_view kNotThreeNumbers =
    "expected MAJOR.MINOR.PATCH, three numbers separated by dots";
inline constexpr std::string_view kNotANumber = "version number is not a decimal number";
inline constexpr std::string_view kLeadingZero = "number has a leading zero";
inline constexpr std::string_view kTooLarge = "version number is too large";
inline constexpr std::string_view kEmptyIdentifier = "empty identifier";
inline constexpr std::string_view kBadCharacter =
    "identifier may hold only ASCII letters, digits and hyphens";

}  // namespace semver::messages
