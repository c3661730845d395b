#include "url/idna.hpp"

#include <unicode/uidna.h>
#include <unicode/urename.h>
#include <unicode/utypes.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "support/ascii.hpp"
#include "support/utf8.hpp"

namespace url::idna {
namespace {

// The URL Standard asks for UTS #46 with CheckHyphens off, and with the DNS
// length checks off unless strict. ICU has no switch for either, so the
// errors it reports for them are masked out afterwards.
constexpr uint32_t kHyphenErrors =
    UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;
constexpr uint32_t kLengthErrors =
    UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG | UIDNA_ERROR_DOMAIN_NAME_TOO_LONG;

const UIDNA* processor(bool be_strict) {
  // Nontransitional processing keeps ß, ς, ZWJ and ZWNJ, as browsers do now.
  constexpr uint32_t kBase = UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ |
                             UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_NONTRANSITIONAL_TO_UNICODE;
  static const UIDNA* const lenient = [] {
    UErrorCode status = U_ZERO_ERROR;
    return uidna_openUTS46(kBase, &status);
  }();
  static const UIDNA* const strict = [] {
    UErrorCode status = U_ZERO_ERROR;
    return uidna_openUTS46(kBase | UIDNA_USE_STD3_RULES, &status);
  }();
  return be_strict ? strict : lenient;
}

struct Override {
  char32_t code_point;
  const char* mapping;  // UTF-8; empty for "ignored"
};

// Code points that newer UTS #46 tables map differently from the ICU this
// tree builds with; gen_idna_overrides.py says why and regenerates the list
// (rerun it when the ICU version changes).
constexpr Override kOverrides[] = {
#include "url/idna_overrides.inc"
};

// Applies the newer mappings first, so that ICU only sees code points it
// treats the same way as the current table does.
std::string apply_overrides(std::string_view domain) {
  std::string out;
  out.reserve(domain.size());
  for (size_t i = 0; i < domain.size();) {
    const size_t start = i;
    const support::utf8::Sequence sequence = support::utf8::next(domain, i);
    const char32_t cp = sequence.code_point;
    i += sequence.length;
    const auto* it =
        std::lower_bound(std::begin(kOverrides), std::end(kOverrides), cp,
                         [](const Override& o, char32_t value) { return o.code_point < value; });
    if (it != std::end(kOverrides) && it->code_point == cp) {
      out += it->mapping;
    } else {
      out.append(domain.substr(start, i - start));
    }
  }
  return out;
}

using support::ascii::is_ascii;
using support::ascii::to_lower;

// With CheckHyphens off, UTS #46 still refuses a decoded label that itself
// starts with "xn--"; ICU folds that case into its hyphen error, which we
// mask, so look for it again in the Unicode form of each A-label.
bool decoded_label_starts_with_ace(const UIDNA* idna, std::string_view ascii) {
  size_t start = 0;
  while (start < ascii.size()) {
    size_t dot = ascii.find('.', start);
    if (dot == std::string_view::npos) dot = ascii.size();
    const std::string_view label = ascii.substr(start, dot - start);
    if (label.size() > 4 && label.starts_with("xn--")) {
      char buffer[256];
      UErrorCode status = U_ZERO_ERROR;
      UIDNAInfo info = UIDNA_INFO_INITIALIZER;
      const int32_t n =
          uidna_labelToUnicodeUTF8(idna, label.data(), static_cast<int32_t>(label.size()), buffer,
                                   sizeof buffer, &info, &status);
      if (U_SUCCESS(status) && n >= 4) {
        const std::string_view decoded(buffer, static_cast<size_t>(n));
        if (decoded.size() >= 4 && to_lower(decoded[0]) == 'x' && to_lower(decoded[1]) == 'n' &&
            decoded[2] == '-' && decoded[3] == '-') {
          return true;
        }
      }
    }
    start = dot + 1;
  }
  return false;
}

}  // namespace

std::optional<std::string> domain_to_ascii(std::string_view domain, bool be_strict) {
  // ASCII input is only lower-cased: the URL Standard leaves A-labels that
  // came in as ASCII unchecked (browsers accept "xn--a"), and this keeps
  // the common case away from ICU.
  if (!be_strict && is_ascii(domain)) {
    std::string out(domain);
    for (char& c : out) c = to_lower(c);
    if (out.empty()) return std::nullopt;
    return out;
  }
  const UIDNA* idna = processor(be_strict);
  if (idna == nullptr || domain.size() > (1u << 20)) return std::nullopt;
  const std::string mapped = apply_overrides(domain);
  domain = mapped;
  std::string out(domain.size() * 4 + 64, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode status = U_ZERO_ERROR;
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    const int32_t n =
        uidna_nameToASCII_UTF8(idna, domain.data(), static_cast<int32_t>(domain.size()), out.data(),
                               static_cast<int32_t>(out.size()), &info, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR && attempt == 0) {
      out.assign(static_cast<size_t>(n) + 1, '\0');
      continue;
    }
    if (U_FAILURE(status)) return std::nullopt;
    uint32_t ignored = kHyphenErrors;
    if (!be_strict) ignored |= kLengthErrors;
    if ((info.errors & ~ignored) != 0) return std::nullopt;
    out.resize(static_cast<size_t>(n));
    if ((info.errors & UIDNA_ERROR_HYPHEN_3_4) != 0 && decoded_label_starts_with_ace(idna, out)) {
      return std::nullopt;
    }
    if (out.empty()) return std::nullopt;
    return out;
  }
  return std::nullopt;
}

}  // namespace url::idna
