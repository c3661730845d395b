/*
 * Turns version text into a Version and back, and ranks two versions. parse cuts the text into
 * core, pre-release and build parts, splits each at its dots and checks the pieces; the first
 * failure ends the parse with a reason that quotes the text at fault. Comparison and text form
 * rely on what parse has checked: identifiers are not empty, and numeric pre-release ones have no
 * leading zeros. Code that fills in a Version by hand must keep the same rules.
 */
#include "semver/semver.hpp"

#include <algorithm>
#include <charconv>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "semver/messages.hpp"
#include "support/ascii.hpp"
#include "support/expected.hpp"

namespace semver {
namespace {

// Returns the bare unexpected value, which converts to the result type of each parser here,
// whatever that parser yields on success.
support::unexpected<ParseError> error(std::string_view message, std::string_view part) {
  std::string reason(message);
  reason += ": '";
  reason += part;
  reason += "'";
  return support::unexpected(ParseError{std::move(reason)});
}

bool is_identifier_char(char c) { return support::ascii::is_alnum(c) || c == '-'; }

// True for empty text as well, so the parsers test for emptiness first.
bool all_digits(std::string_view text) {
  return std::ranges::all_of(text, [](char c) { return support::ascii::is_digit(c); });
}

// Keeps empty pieces, so "1..2" gives "1", "" and "2", and empty text gives one empty piece. The
// callers count on this to reject stray dots. The views point into the caller's text.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const auto at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

// The digit check comes first because from_chars alone would stop quietly at the first other
// character. "0" passes, "01" is a leading zero, and 18446744073709551616, one above the 64-bit
// maximum, is too large.
support::expected<std::uint64_t, ParseError> parse_number(std::string_view text) {
  if (text.empty() || !all_digits(text)) return error(messages::not_a_number, text);
  if (text.size() > 1 && text.front() == '0') return error(messages::leading_zero, text);
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec == std::errc::result_out_of_range) return error(messages::too_large, text);
  if (ec != std::errc{} || end != text.data() + text.size()) {
    return error(messages::not_a_number, text);
  }
  return value;
}

// Pre-release identifiers that are numbers take no leading zeros, since they
// compare numerically; build identifiers are plain labels and may.
support::expected<std::vector<std::string>, ParseError> parse_identifiers(std::string_view text,
                                                                          bool numbers_canonical) {
  std::vector<std::string> identifiers;
  for (const auto part : split(text, '.')) {
    // Quotes the whole part, since the identifier at fault has no text to show. A bare "1.0.0-" or
    // "1.0.0+" ends here too.
    if (part.empty()) return error(messages::empty_identifier, text);
    if (!std::ranges::all_of(part, is_identifier_char)) return error(messages::bad_character, part);
    if (numbers_canonical && part.size() > 1 && part.front() == '0' && all_digits(part)) {
      return error(messages::leading_zero, part);
    }
    identifiers.emplace_back(part);
  }
  return identifiers;
}

// Numeric identifiers have no leading zeros, so the longer one is the larger;
// this needs no fixed-width integer and so has no upper limit.
std::strong_ordering compare_numeric(std::string_view a, std::string_view b) {
  // By length, "9" comes before "10", which a plain text comparison would put the other way round.
  if (a.size() != b.size()) return a.size() <=> b.size();
  return a.compare(b) <=> 0;
}

std::strong_ordering compare_identifier(std::string_view a, std::string_view b) {
  const bool a_numeric = all_digits(a);
  const bool b_numeric = all_digits(b);
  if (a_numeric && b_numeric) return compare_numeric(a, b);
  // A numeric identifier ranks below one with a letter or hyphen: "99" comes before "1a".
  if (a_numeric != b_numeric)
    return a_numeric ? std::strong_ordering::less : std::strong_ordering::greater;
  return a.compare(b) <=> 0;  // ASCII order
}

std::string joined(const std::vector<std::string>& identifiers) {
  std::string out;
  for (const auto& identifier : identifiers) {
    // Testing the output instead of an index works because identifiers are not empty; a leading
    // empty one would lose its dot.
    if (!out.empty()) out += '.';
    out += identifier;
  }
  return out;
}

}  // namespace

std::string Version::to_string() const {
  std::string out =
      std::to_string(major) + '.' + std::to_string(minor) + '.' + std::to_string(patch);
  if (!pre_release.empty()) out += '-' + joined(pre_release);
  if (!build.empty()) out += '+' + joined(build);
  return out;
}

std::weak_ordering operator<=>(const Version& a, const Version& b) {
  if (const auto c = a.major <=> b.major; std::is_neq(c)) return c;
  if (const auto c = a.minor <=> b.minor; std::is_neq(c)) return c;
  if (const auto c = a.patch <=> b.patch; std::is_neq(c)) return c;
  // A pre-release comes before the release it leads up to.
  if (a.pre_release.empty() || b.pre_release.empty()) {
    // true orders above false, so the side without a pre-release is the greater: 1.0.0-rc comes
    // before 1.0.0. Two plain releases come out equivalent.
    return a.pre_release.empty() <=> b.pre_release.empty();
  }
  const auto n = std::min(a.pre_release.size(), b.pre_release.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (const auto c = compare_identifier(a.pre_release[i], b.pre_release[i]); std::is_neq(c))
      return c;
  }
  // With the shared identifiers equal, the longer list is the greater: 1.0.0-alpha comes before
  // 1.0.0-alpha.1.
  return a.pre_release.size() <=> b.pre_release.size();
}

support::expected<Version, ParseError> parse(std::string_view text) {
  // The first "+" starts the build part; before it, the first "-" starts the
  // pre-release part (later hyphens belong to its identifiers).
  const auto plus = text.find('+');
  // When no separator is found, substr gets npos and takes everything. Cutting at the "+" first
  // keeps a hyphen in the build part from starting a pre-release: "1.0.0+a-b" has the build "a-b"
  // and no pre-release.
  const std::string_view head = text.substr(0, plus);
  const auto minus = head.find('-');
  const std::string_view core = head.substr(0, minus);

  const auto numbers = split(core, '.');
  if (numbers.size() != 3) return error(messages::not_three_numbers, core);
  Version version;
  std::uint64_t* const fields[] = {&version.major, &version.minor, &version.patch};
  for (std::size_t i = 0; i < 3; ++i) {
    auto number = parse_number(numbers[i]);
    if (!number) return support::unexpected(std::move(number).error());
    *fields[i] = *number;
  }
  if (minus != std::string_view::npos) {
    auto pre_release = parse_identifiers(head.substr(minus + 1), true);
    if (!pre_release) return support::unexpected(std::move(pre_release).error());
    version.pre_release = std::move(*pre_release);
  }
  if (plus != std::string_view::npos) {
    auto build = parse_identifiers(text.substr(plus + 1), false);
    if (!build) return support::unexpected(std::move(build).error());
    version.build = std::move(*build);
  }
  return version;
}

}  // namespace semver
