/*
 * Escapes and unescapes bytes for the components of a URL. A table computed at compile time holds
 * one byte of flags per ASCII character, and in_encode_set tests the flag of the requested set.
 * The encoders put each byte through that test, percent_encode being a wrapper that reserves space
 * and calls percent_encode_append. Decoding uses no table and works alike for all components.
 */
#include "url/percent_encoding.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "support/ascii.hpp"

namespace url {
namespace {

// One bit per set for each ASCII byte, built once at compile time from the
// nesting of the sets.
constexpr uint8_t bit(EncodeSet s) { return static_cast<uint8_t>(1u << static_cast<unsigned>(s)); }

constexpr std::array<uint8_t, 128> build_table() {
  std::array<uint8_t, 128> t{};
  const auto add = [&t](std::string_view chars, uint8_t bits) {
    for (char ch : chars) t[static_cast<unsigned char>(ch)] |= bits;
  };
  const uint8_t all = 0xFF;
  for (unsigned c = 0; c < 0x20; ++c) t[c] = all;
  t[0x7F] = all;
  const uint8_t from_fragment = static_cast<uint8_t>(all & ~bit(EncodeSet::c0_control));
  add(" \"<>", from_fragment);
  // The backtick needs its own mask because the query sets leave it out, while the fragment set
  // and the sets from path on include it.
  add("`", static_cast<uint8_t>(bit(EncodeSet::fragment) | bit(EncodeSet::path) |
                                bit(EncodeSet::userinfo) | bit(EncodeSet::component) |
                                bit(EncodeSet::form_urlencoded)));
  const uint8_t from_query = static_cast<uint8_t>(from_fragment & ~bit(EncodeSet::fragment));
  add("#", from_query);
  add("'", static_cast<uint8_t>(bit(EncodeSet::special_query) | bit(EncodeSet::form_urlencoded)));
  const uint8_t from_path =
      static_cast<uint8_t>(bit(EncodeSet::path) | bit(EncodeSet::userinfo) |
                           bit(EncodeSet::component) | bit(EncodeSet::form_urlencoded));
  add("?^{}", from_path);
  const uint8_t from_userinfo = static_cast<uint8_t>(from_path & ~bit(EncodeSet::path));
  add("/:;=@[\\]|", from_userinfo);
  const uint8_t from_component =
      static_cast<uint8_t>(bit(EncodeSet::component) | bit(EncodeSet::form_urlencoded));
  add("$%&+,", from_component);
  add("!()~", bit(EncodeSet::form_urlencoded));
  return t;
}

constexpr std::array<uint8_t, 128> kTable = build_table();

constexpr char kHex[] = "0123456789ABCDEF";

}  // namespace

bool in_encode_set(unsigned char c, EncodeSet set) {
  // The range test must come first: kTable has 128 entries, so a byte such as 0xC3 would index
  // past its end.
  return c >= 0x80 || (kTable[c] & bit(set)) != 0;
}

void percent_encode_append(std::string& out, std::string_view utf8, EncodeSet set,
                           bool space_as_plus) {
  for (char ch : utf8) {
    const auto c = static_cast<unsigned char>(ch);
    // Tested before the set, since a space that is in the set would otherwise come out as %20.
    if (space_as_plus && c == ' ') {
      out += '+';
    } else if (in_encode_set(c, set)) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out += ch;
    }
  }
}

std::string percent_encode(std::string_view utf8, EncodeSet set, bool space_as_plus) {
  std::string out;
  out.reserve(utf8.size());
  percent_encode_append(out, utf8, set, space_as_plus);
  return out;
}

std::string percent_decode(std::string_view input) {
  std::string out;
  out.reserve(input.size());
  for (size_t i = 0; i < input.size(); ++i) {
    // Needs two more characters, so "%4" at the end stays as it is. "%41" gives 4 * 16 + 1 = 65,
    // an "A"; "%zz" falls through and keeps its "%".
    if (input[i] == '%' && i + 2 < input.size()) {
      const int hi = support::ascii::hex_value(input[i + 1]);
      const int lo = support::ascii::hex_value(input[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += input[i];
  }
  return out;
}

}  // namespace url
