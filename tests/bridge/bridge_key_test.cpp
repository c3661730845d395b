/*
 * Checks the Z85 encoding and the bridge key written in its alphabet: known vectors, refused
 * lengths, the form of generated keys and the exact comparison with a candidate text.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "bridge/bridge_key.hpp"
#include "bridge/z85.hpp"

namespace {

TEST(Z85, EncodesKnownVectors) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    const char* text;
  };
  // Four bytes, read as one big-endian number, give five base-85 digits. FFFFFFFF is 4294967295,
  // with the digits 82, 23, 54, 12 and 0, which the alphabet writes as %nSc0.
  const Case cases[] = {
      // The example of the ZeroMQ Z85 specification.
      {{0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B}, "HelloWorld"},
      {{0, 0, 0, 0}, "00000"},
      {{0xFF, 0xFF, 0xFF, 0xFF}, "%nSc0"},
      {{}, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(bridge::z85_encode(c.bytes), c.text);
  }
}

TEST(Z85, RefusesLengthsThatAreNotWholeGroups) {
  // Five bytes are one group of four and one left over, and the encoder does not pad.
  const std::array<std::uint8_t, 5> bytes{};
  EXPECT_FALSE(bridge::z85_encode(bytes).has_value());
}

TEST(BridgeKey, IsTwentyAlphabetCharactersAndFreshEachTime) {
  auto first = bridge::BridgeKey::generate();
  auto second = bridge::BridgeKey::generate();
  ASSERT_TRUE(first.has_value());
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(first->reveal().size(), 20u);
  for (char c : first->reveal()) {
    EXPECT_NE(bridge::z85_alphabet.find(c), std::string_view::npos) << c;
  }
  EXPECT_NE(first->reveal(), second->reveal());
}

TEST(BridgeKey, MatchesOnlyTheExactText) {
  auto key = bridge::BridgeKey::from_text("0123456789abcdefghij");
  EXPECT_TRUE(key.matches("0123456789abcdefghij"));
  EXPECT_FALSE(key.matches("0123456789abcdefghiJ"));
  EXPECT_FALSE(key.matches("0123456789abcdefghi"));
  EXPECT_FALSE(key.matches("0123456789abcdefghijk"));
  EXPECT_FALSE(key.matches(""));
}

}  // namespace
