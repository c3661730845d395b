#include "urlpattern/regex_icu_syntax.hpp"

#include <string>

#include "support/ascii.hpp"

namespace urlpattern::ecma_regex {
namespace {

std::string hex(char32_t cp) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string digits;
  do {
    digits.insert(digits.begin(), kDigits[cp & 0xF]);
    cp >>= 4;
  } while (cp != 0);
  return digits;
}

}  // namespace

std::string icu_literal(char32_t cp) {
  if (support::ascii::is_alnum(cp)) return std::string(1, static_cast<char>(cp));
  return "\\x{" + hex(cp) + "}";
}

}  // namespace urlpattern::ecma_regex
