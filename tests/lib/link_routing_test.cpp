#include "lib/link_routing.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <string_view>

namespace {

struct DecodeCase {
  std::string_view name;
  std::string_view serialization;
  std::string_view target;
};

// The form the page writes is "veltrano-open:" + encodeURIComponent(target).
constexpr DecodeCase kDecodeCases[] = {
    {"web address with query and fragment",
     "veltrano-open:https%3A%2F%2Fexample.com%2Fa%20b%3Fq%3D1%26r%3D%C3%A9%23frag",
     "https://example.com/a b?q=1&r=\xC3\xA9#frag"},
    {"unescaped characters kept", "veltrano-open:https://example.com/?q=1#f",
     "https://example.com/?q=1#f"},
    {"empty target", "veltrano-open:", ""},
    {"doubled prefix", "veltrano-open:veltrano-open:mailto%3Aa%40b.c", "mailto:a@b.c"},
    {"prefix produced by decoding stays", "veltrano-open:veltrano-open%3Ax", "veltrano-open:x"},
    {"no prefix", "mailto%3Aa%40b.c", "mailto:a@b.c"},
    {"upper-case escapes", "veltrano-open:%E2%82%AC", "\xE2\x82\xAC"},
    {"lower-case escapes", "veltrano-open:%e2%82%ac", "\xE2\x82\xAC"},
    {"mixed-case escape", "veltrano-open:%e2%82%Ac", "\xE2\x82\xAC"},
    {"percent before an escape", "veltrano-open:%%41", "%A"},
    {"percent at the end", "veltrano-open:a%", "a%"},
    {"percent and one digit at the end", "veltrano-open:a%4", "a%4"},
    {"percent and non-hex digits", "veltrano-open:%G1%1G", "%G1%1G"},
    {"escaped percent is not decoded twice", "veltrano-open:%2541", "%41"},
    {"escaped plus", "veltrano-open:a%2Bb", "a+b"},
    {"plus stays plus", "veltrano-open:a+b", "a+b"},
    {"escaped NUL is kept", "veltrano-open:a%00b", std::string_view("a\0b", 3)},
    {"lone FF", "veltrano-open:%FF", "\xEF\xBF\xBD"},
    {"truncated two-byte sequence at the end", "veltrano-open:%C3", "\xEF\xBF\xBD"},
    {"truncated sequence before ASCII", "veltrano-open:%C3x", "\xEF\xBF\xBDx"},
    {"raw UTF-8 passes through", "veltrano-open:\xC3\xA9", "\xC3\xA9"},
    {"raw invalid byte replaced", "veltrano-open:a\x80z", "a\xEF\xBF\xBDz"},
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class DecodeRoutedTarget : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeRoutedTarget, YieldsTheTarget) {
  EXPECT_EQ(app::decode_routed_target(GetParam().serialization), GetParam().target);
}

INSTANTIATE_TEST_SUITE_P(Cases, DecodeRoutedTarget, testing::ValuesIn(kDecodeCases),
                         [](const testing::TestParamInfo<DecodeCase>& case_info) {
                           std::string name;
                           for (char c : case_info.param.name) {
                             name.push_back(std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
                           }
                           return name;
                         });

// Maximal-subpart substitution: how many U+FFFD each ill-formed run yields is
// what tells a conforming decoder from a byte-per-byte or a
// sequence-per-sequence one. The expectations follow the Unicode Standard's
// table 3-8 and the WHATWG Encoding Standard's decoder.
struct Utf8Case {
  std::string_view bytes;
  std::string_view text;
};

constexpr std::string_view R = "\xEF\xBF\xBD";

TEST(Utf8WithReplacement, SubstitutesMaximalSubparts) {
  const std::string r(R);
  const Utf8Case cases[] = {
      {"", ""},
      {"plain", "plain"},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},  // four-byte sequence
      {"\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},  // U+10FFFF
      {"\xED\x9F\xBF", "\xED\x9F\xBF"},          // U+D7FF
      {"\xEE\x80\x80", "\xEE\x80\x80"},          // U+E000
  };
  for (const auto& c : cases) EXPECT_EQ(app::utf8_with_replacement(c.bytes), c.text);

  struct Owned {
    std::string bytes;
    std::string text;
  };
  const Owned ill_formed[] = {
      // Lone continuation bytes: one each.
      {"\x80\xBF", r + r},
      // Overlong two-byte lead bytes are never valid: one each.
      {"\xC0\xAF", r + r},
      {"\xC1\xBF", r + r},
      // Overlong three-byte form: E0 needs A0..BF next, so E0 alone is a subpart.
      {"\xE0\x80\x80", r + r + r},
      // Surrogate: ED needs 80..9F next.
      {"\xED\xA0\x80", r + r + r},
      // Above U+10FFFF: F4 needs 80..8F next; F5 and up are never valid.
      {"\xF4\x90\x80\x80", r + r + r + r},
      {"\xF5\x80\x80\x80", r + r + r + r},
      {"\xFE\xFF", r + r},
      // A truncated sequence is one subpart, however long.
      {"\xE2\x82", r},
      {"\xF0\x9F\x98", r},
      {"\xF0\x9F\x98"
       "A",
       r + "A"},
      // The byte that breaks a sequence starts the next one.
      {"\xE2\xC3\xA9", r + "\xC3\xA9"},
      {"\xE2\x82\xE2\x82\xAC", r + "\xE2\x82\xAC"},
      // Unicode table 3-8's example.
      {"\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
       "a" + r + r + r + "b" + r + "c" + r + r + "d"},
  };
  for (const auto& c : ill_formed) {
    EXPECT_EQ(app::utf8_with_replacement(c.bytes), c.text) << testing::PrintToString(c.bytes);
  }
}

}  // namespace
