#include "support/utf8.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

struct RepairCase {
  std::string_view name;
  std::string_view bytes;
  std::string_view text;  // "\uFFFD" is the replacement character's UTF-8
};

// The expected texts follow the WHATWG Encoding Standard's UTF-8 decoder:
// one U+FFFD per maximal subpart of an ill-formed sequence (Unicode's
// "best practice", table 3-8). Python's bytes.decode("utf-8", "replace")
// gives the same answers.
constexpr RepairCase kRepairCases[] = {
    // Well-formed text comes out unchanged, boundaries of each length included.
    {"empty", "", ""},
    {"ASCII", "plain text", "plain text"},
    {"NUL is text",
     std::string_view("a\x00"
                      "b",
                      3),
     std::string_view("a\x00"
                      "b",
                      3)},
    {"two-byte lowest U+0080", "\xC2\x80", "\xC2\x80"},
    {"two-byte highest U+07FF", "\xDF\xBF", "\xDF\xBF"},
    {"three-byte lowest U+0800", "\xE0\xA0\x80", "\xE0\xA0\x80"},
    {"last before surrogates U+D7FF", "\xED\x9F\xBF", "\xED\x9F\xBF"},
    {"first after surrogates U+E000", "\xEE\x80\x80", "\xEE\x80\x80"},
    {"three-byte highest U+FFFF", "\xEF\xBF\xBF", "\xEF\xBF\xBF"},
    {"four-byte lowest U+10000", "\xF0\x90\x80\x80", "\xF0\x90\x80\x80"},
    {"highest scalar U+10FFFF", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
    {"mixed lengths", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z",
     "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z"},
    {"replacement character itself", "\xEF\xBF\xBD", "\uFFFD"},
    // A truncated sequence is one maximal subpart, however many bytes of it
    // arrived; the byte that cuts it short starts the next sequence.
    {"two-byte lead at the end", "a\xC3", "a\uFFFD"},
    {"two-byte lead before ASCII", "\xC3x", "\uFFFDx"},
    {"three-byte lead alone", "\xE2", "\uFFFD"},
    {"three-byte lead and one of two", "\xE2\x82", "\uFFFD"},
    {"truncated three-byte between letters", "a\xE2\x82z", "a\uFFFDz"},
    {"four-byte lead alone", "\xF0", "\uFFFD"},
    {"four-byte lead and one of three", "\xF0\x9F", "\uFFFD"},
    {"four-byte lead and two of three", "\xF0\x9F\x98", "\uFFFD"},
    {"truncated four-byte before ASCII",
     "\xF0\x9F\x98"
     "A",
     "\uFFFD"
     "A"},
    {"truncated E0 with its narrow range", "\xE0\xA0", "\uFFFD"},
    {"truncated F4 with its narrow range", "\xF4\x8F\xBF", "\uFFFD"},
    {"truncated sequence before a valid one", "\xE2\x82\xE2\x82\xAC", "\uFFFD\xE2\x82\xAC"},
    {"lead byte breaks a sequence", "\xE2\xC3\xA9", "\uFFFD\xC3\xA9"},
    // Overlong forms fail at the lead (C0, C1) or at the first continuation
    // byte outside the lead's narrow range (E0 A0..BF, F0 90..BF), so each byte
    // is its own subpart.
    {"overlong NUL C0 80", "\xC0\x80", "\uFFFD\uFFFD"},
    {"overlong C1 BF", "\xC1\xBF", "\uFFFD\uFFFD"},
    {"overlong three-byte E0 80 80", "\xE0\x80\x80", "\uFFFD\uFFFD\uFFFD"},
    {"overlong three-byte E0 9F BF", "\xE0\x9F\xBF", "\uFFFD\uFFFD\uFFFD"},
    {"overlong four-byte F0 80 80 80", "\xF0\x80\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"overlong four-byte F0 8F BF BF", "\xF0\x8F\xBF\xBF", "\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"overlong slash C0 AF", "\xC0\xAF", "\uFFFD\uFFFD"},
    // Surrogates have no UTF-8 form: ED takes only 80..9F next.
    {"surrogate U+D800", "\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},
    {"surrogate U+DBFF", "\xED\xAF\xBF", "\uFFFD\uFFFD\uFFFD"},
    {"surrogate U+DC00", "\xED\xB0\x80", "\uFFFD\uFFFD\uFFFD"},
    {"surrogate U+DFFF", "\xED\xBF\xBF", "\uFFFD\uFFFD\uFFFD"},
    {"surrogate pair in CESU form", "\xED\xA0\xBD\xED\xB8\x80",
     "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
    // Past U+10FFFF: F4 takes only 80..8F next; F5 and up never lead.
    {"U+110000 F4 90 80 80", "\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"lead F5", "\xF5\x80\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"lead F7", "\xF7\xBF\xBF\xBF", "\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"five-byte form", "\xF8\x88\x80\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"six-byte form", "\xFC\x84\x80\x80\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"FE and FF", "\xFE\xFF", "\uFFFD\uFFFD"},
    // Continuation bytes without a lead: one replacement each.
    {"lone 80", "\x80", "\uFFFD"},
    {"lone BF between letters", "a\xBFz", "a\uFFFDz"},
    {"run of continuation bytes", "\x80\x80\xBF", "\uFFFD\uFFFD\uFFFD"},
    {"continuation after a complete sequence", "\xC3\xA9\xA9", "\xC3\xA9\uFFFD"},
    {"Unicode table 3-8 example",
     "a\xF1\x80\x80\xE1\x80\xC2"
     "b\x80"
     "c\x80\xBF"
     "d",
     "a\uFFFD\uFFFD\uFFFD"
     "b\uFFFD"
     "c\uFFFD\uFFFD"
     "d"},
};

// A copy on the heap of exactly the input's size, so that a read past the
// end is a fault under the address sanitiser rather than a read of the
// literal's terminating NUL.
std::string_view exact(const std::vector<char>& bytes) { return {bytes.data(), bytes.size()}; }

TEST(Utf8Repair, ReplacesEachMaximalSubpartOnce) {
  for (const RepairCase& c : kRepairCases) {
    SCOPED_TRACE(c.name);
    const std::vector<char> bytes(c.bytes.begin(), c.bytes.end());
    EXPECT_EQ(support::utf8::repair(exact(bytes)), c.text);
    EXPECT_EQ(support::utf8::is_valid(exact(bytes)), c.bytes == c.text);
  }
}

// The code-point view and the byte view of the same input must agree:
// pattern code indexes text by these offsets.
TEST(Utf8Decode, AgreesWithRepairAndOffsetsCoverTheInput) {
  for (const RepairCase& c : kRepairCases) {
    SCOPED_TRACE(c.name);
    const std::vector<char> bytes(c.bytes.begin(), c.bytes.end());
    const support::utf8::Decoded decoded = support::utf8::decode(exact(bytes));
    std::string encoded;
    for (char32_t cp : decoded.code_points) support::utf8::append(encoded, cp);
    EXPECT_EQ(encoded, c.text);
    ASSERT_EQ(decoded.offsets.size(), decoded.code_points.size() + 1);
    EXPECT_EQ(decoded.offsets.front(), 0u);
    EXPECT_EQ(decoded.offsets.back(), c.bytes.size());
    for (std::size_t i = 1; i < decoded.offsets.size(); ++i) {
      EXPECT_LT(decoded.offsets[i - 1], decoded.offsets[i]);
    }
  }
}

TEST(Utf8Encode, EveryLengthBoundaryReadsBack) {
  struct Boundary {
    char32_t code_point;
    std::string_view bytes;
  };
  constexpr Boundary kBoundaries[] = {
      {0x00, std::string_view("\0", 1)},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0xD7FF, "\xED\x9F\xBF"},
      {0xE000, "\xEE\x80\x80"},
      {0xFFFD, "\xEF\xBF\xBD"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const Boundary& b : kBoundaries) {
    SCOPED_TRACE(static_cast<unsigned>(b.code_point));
    std::string out;
    support::utf8::append(out, b.code_point);
    EXPECT_EQ(out, b.bytes);
    const support::utf8::Sequence read = support::utf8::next(out, 0);
    EXPECT_TRUE(read.well_formed);
    EXPECT_EQ(read.code_point, b.code_point);
    EXPECT_EQ(read.length, out.size());
  }
}

}  // namespace
