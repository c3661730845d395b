/*
 * Checks how a routed link is turned back into its target, with a table of inputs and expected
 * results run through one parameterized test. The cases cover the removal of the prefix,
 * percent-decoding that is done once only, malformed escapes that stay as they are, and bytes that
 * do not form valid UTF-8.
 */
#include "app/link_routing.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <string_view>

namespace {

// One row of the table; its name also becomes part of the test's name.
struct DecodeCase {
  std::string_view name;
  std::string_view serialization;
  // Expected bytes in UTF-8. The row with an escaped NUL gives its length of 3 explicitly, because
  // a view made from the literal alone would end at the NUL.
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
    {"truncated three-byte sequence is one replacement", "veltrano-open:a%E2%82z",
     "a\xEF\xBF\xBDz"},
    {"raw UTF-8 passes through", "veltrano-open:\xC3\xA9", "\xC3\xA9"},
    {"raw invalid byte replaced", "veltrano-open:a\x80z", "a\xEF\xBF\xBDz"},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DecodeCase; failures then show the case's name.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class DecodeRoutedTarget : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeRoutedTarget, YieldsTheTarget) {
  EXPECT_EQ(app::decode_routed_target(GetParam().serialization), GetParam().target);
}

INSTANTIATE_TEST_SUITE_P(Cases, DecodeRoutedTarget, testing::ValuesIn(kDecodeCases),
                         [](const testing::TestParamInfo<DecodeCase>& case_info) {
                           std::string name;
                           for (char c : case_info.param.name) {
                             // GoogleTest allows only letters, digits and underscores here, so
                             // "lone FF" becomes "lone_FF". Names must stay unique after this
                             // replacement. The cast is needed because isalnum is undefined for
                             // negative char values other than EOF.
                             name.push_back(std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
                           }
                           return name;
                         });

}  // namespace
