// Semantic versions (semver.org 2.0.0): parsing, text form and precedence.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/expected.hpp"

namespace semver {

struct Version {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre_release;  // dot-separated identifiers after "-"
  std::vector<std::string> build;        // dot-separated identifiers after "+"

  // "MAJOR.MINOR.PATCH[-PRE][+BUILD]"; parse(v.to_string()) gives v back.
  std::string to_string() const;

  // Precedence. Build metadata takes no part, so two versions that differ
  // only in it are equivalent but not equal: the ordering is weak, and ==
  // below compares every field.
  friend std::weak_ordering operator<=>(const Version& a, const Version& b);
  friend bool operator==(const Version& a, const Version& b) = default;
};

struct ParseError {
  std::string reason;
};

// The whole text must be one version: no leading "v", no surrounding blanks.
support::expected<Version, ParseError> parse(std::string_view text);

}  // namespace semver
