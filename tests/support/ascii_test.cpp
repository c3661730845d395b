#include "support/ascii.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace ascii = support::ascii;

// The neighbours of each range ('/' ':' '@' '[' '`' '{'), a byte of a UTF-8
// sequence (a negative char on most targets) and code points whose Unicode
// case or digit properties would make a locale-aware test say yes.
TEST(Ascii, ClassesStopAtTheEdgesOfTheirRanges) {
  struct Case {
    char32_t c;
    bool digit, alpha, hex;
    int hex_value;
  };
  constexpr Case kCases[] = {
      {U'/', false, false, false, -1},    {U'0', true, false, true, 0},
      {U'9', true, false, true, 9},       {U':', false, false, false, -1},
      {U'@', false, false, false, -1},    {U'A', false, true, true, 10},
      {U'F', false, true, true, 15},      {U'G', false, true, false, -1},
      {U'Z', false, true, false, -1},     {U'[', false, false, false, -1},
      {U'`', false, false, false, -1},    {U'a', false, true, true, 10},
      {U'f', false, true, true, 15},      {U'g', false, true, false, -1},
      {U'z', false, true, false, -1},     {U'{', false, false, false, -1},
      {0xC9, false, false, false, -1},     // É
      {0x661, false, false, false, -1},    // ARABIC-INDIC DIGIT ONE
      {0xFF41, false, false, false, -1},   // FULLWIDTH LATIN SMALL LETTER A
      {0x10041, false, false, false, -1},  // 'A' + 0x10000
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(static_cast<unsigned>(c.c));
    EXPECT_EQ(ascii::is_digit(c.c), c.digit);
    EXPECT_EQ(ascii::is_alpha(c.c), c.alpha);
    EXPECT_EQ(ascii::is_alnum(c.c), c.digit || c.alpha);
    EXPECT_EQ(ascii::is_hex_digit(c.c), c.hex);
    EXPECT_EQ(ascii::hex_value(c.c), c.hex_value);
  }
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    const char c = static_cast<char>(byte);
    EXPECT_FALSE(ascii::is_alnum(c) || ascii::is_hex_digit(c)) << byte;
    EXPECT_EQ(ascii::to_lower(c), c) << byte;
  }
}

TEST(Ascii, CaseFoldingTouchesOnlyAsciiLetters) {
  EXPECT_EQ(ascii::to_lower("Content-TYPE: ÀÉ @[`{ 09"), "content-type: ÀÉ @[`{ 09");
  EXPECT_EQ(ascii::to_lower(std::string("MiXeD")), "mixed");
  EXPECT_EQ(ascii::to_lower(U'\u0130'), U'\u0130');  // İ, which Turkish lowers to "i"
  EXPECT_TRUE(ascii::equals_ignoring_case("Application/JSON", "application/json"));
  EXPECT_TRUE(ascii::equals_ignoring_case("%2E%2e", "%2e%2E"));
  EXPECT_FALSE(ascii::equals_ignoring_case("application/json", "application/jso"));
  EXPECT_FALSE(ascii::equals_ignoring_case("@", "`"));                // differ by the case bit only
  EXPECT_FALSE(ascii::equals_ignoring_case("\xC3\xA9", "\xC3\x89"));  // é and É
  EXPECT_TRUE(ascii::is_ascii("plain \x7F"));
  EXPECT_FALSE(ascii::is_ascii("caf\xC3\xA9"));
}

}  // namespace
