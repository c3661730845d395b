#include "urlpattern/regex.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <unicode/parseerr.h>
#include <unicode/regex.h>
#include <unicode/unistr.h>
#include <unicode/uregex.h>
#include <unicode/utypes.h>

#include "support/expected.hpp"
#include "urlpattern/messages.hpp"
#include "urlpattern/pattern_error.hpp"
#include "urlpattern/regex_translator.hpp"

namespace urlpattern {
namespace {

// ICU counts its time limit in steps of its match engine, about a
// millisecond each on current hardware. Pattern components are short and
// anchored, so a match needing more is a pathological backtracking case.
constexpr int32_t kMatchTimeLimit = 200;

}  // namespace

struct Regex::Compiled {
  std::unique_ptr<icu::RegexPattern> pattern;
  std::vector<bool> empty_means_unset;  // by group number - 1
};

Regex::Regex(std::shared_ptr<const Compiled> compiled) : compiled_(std::move(compiled)) {}

Result<Regex> Regex::compile(std::string_view ecmascript_source, bool ignore_case) {
  auto translated = translate_ecmascript_regex(ecmascript_source);
  if (!translated) return support::unexpected(translated.error());
  UErrorCode status = U_ZERO_ERROR;
  UParseError parse_error{};
  const uint32_t flags = ignore_case ? UREGEX_CASE_INSENSITIVE : 0;
  std::unique_ptr<icu::RegexPattern> pattern(icu::RegexPattern::compile(
      icu::UnicodeString::fromUTF8(translated->icu_source), flags, parse_error, status));
  if (U_FAILURE(status) || !pattern) {
    // ICU refuses some valid ECMAScript (lookbehind of unbounded length,
    // unknown property names it cannot resolve): reported as invalid.
    return support::unexpected(PatternError{std::string(messages::invalid_regex)});
  }
  auto compiled = std::make_shared<Compiled>();
  compiled->pattern = std::move(pattern);
  for (std::size_t group : translated->repeated_optional_groups) {
    if (group > compiled->empty_means_unset.size()) compiled->empty_means_unset.resize(group);
    compiled->empty_means_unset[group - 1] = true;
  }
  return Regex(std::move(compiled));
}

std::optional<Regex::Captures> Regex::exec(std::string_view input) const {
  if (!compiled_) return std::nullopt;
  const icu::UnicodeString text = icu::UnicodeString::fromUTF8(input);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexMatcher> matcher(compiled_->pattern->matcher(text, status));
  if (U_FAILURE(status) || !matcher) return std::nullopt;
  matcher->setTimeLimit(kMatchTimeLimit, status);
  if (!matcher->find(status) || U_FAILURE(status)) return std::nullopt;
  Captures captures;
  const int32_t count = matcher->groupCount();
  captures.reserve(static_cast<std::size_t>(count));
  for (int32_t i = 1; i <= count; ++i) {
    if (matcher->start(i, status) < 0 || U_FAILURE(status)) {
      captures.emplace_back(std::nullopt);
      status = U_ZERO_ERROR;
      continue;
    }
    std::string value;
    matcher->group(i, status).toUTF8String(value);
    const auto index = static_cast<std::size_t>(i - 1);
    if (value.empty() && index < compiled_->empty_means_unset.size() &&
        compiled_->empty_means_unset[index]) {
      captures.emplace_back(std::nullopt);
      continue;
    }
    captures.emplace_back(std::move(value));
  }
  return captures;
}

bool Regex::test(std::string_view input) const { return exec(input).has_value(); }

}  // namespace urlpattern
