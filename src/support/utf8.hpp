// UTF-8 as browsers read it. Text from pages and the desktop arrives as bytes
// that may be ill-formed; every library reads them with this one decoder so
// that the same bytes mean the same text everywhere. An ill-formed sequence
// becomes U+FFFD once per maximal subpart, as the WHATWG Encoding Standard's
// decoder does: "a\xE2\x82z" is "a\uFFFDz", not two replacements.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace support::utf8 {

inline constexpr char32_t replacement_character = 0xFFFD;
inline constexpr std::string_view replacement_bytes = "\xEF\xBF\xBD";

// What the decoder reads at one position.
struct Sequence {
  // The code point, or U+FFFD for an ill-formed sequence.
  char32_t code_point = 0;
  // Bytes consumed: the whole sequence, or its maximal subpart (at least 1).
  std::size_t length = 0;
  bool well_formed = false;
};

// Reads the sequence that starts at `at` (< bytes.size()). The bounds of each
// continuation byte make overlong forms, surrogates (U+D800..DFFF) and values
// past U+10FFFF fail at the first byte that proves them wrong; that byte is
// not part of the subpart and starts the next sequence.
constexpr Sequence next(std::string_view bytes, std::size_t at) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return {lead, 1, true};
  std::size_t needed = 0;
  char32_t code_point = 0;
  unsigned char lower = 0x80;
  unsigned char upper = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed = 1;
    code_point = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    needed = 2;
    code_point = lead & 0x0Fu;
    if (lead == 0xE0) lower = 0xA0;
    if (lead == 0xED) upper = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    needed = 3;
    code_point = lead & 0x07u;
    if (lead == 0xF0) lower = 0x90;
    if (lead == 0xF4) upper = 0x8F;
  } else {
    return {replacement_character, 1, false};
  }
  for (std::size_t k = 1; k <= needed; ++k) {
    if (at + k >= bytes.size()) return {replacement_character, k, false};
    const unsigned char continuation = byte(at + k);
    if (continuation < lower || continuation > upper) return {replacement_character, k, false};
    lower = 0x80;
    upper = 0xBF;
    code_point = (code_point << 6) | (continuation & 0x3Fu);
  }
  return {code_point, needed + 1, true};
}

constexpr bool is_valid(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const Sequence s = next(bytes, i);
    if (!s.well_formed) return false;
    i += s.length;
  }
  return true;
}

// Appends the UTF-8 form of `code_point`, which must be a scalar value.
inline void append(std::string& out, char32_t code_point) {
  if (code_point < 0x80) {
    out.push_back(static_cast<char>(code_point));
  } else if (code_point < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code_point >> 6)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else if (code_point < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code_point >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code_point >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  }
}

// `bytes` as well-formed UTF-8: every maximal subpart of an ill-formed
// sequence replaced by U+FFFD, everything else (NUL included) kept.
inline std::string repair(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const Sequence s = next(bytes, i);
    if (s.well_formed) {
      out.append(bytes.substr(i, s.length));
    } else {
      out.append(replacement_bytes);
    }
    i += s.length;
  }
  return out;
}

// Text as code points, with the byte offset where each starts and one more
// entry for the total size, so that [offsets[i], offsets[j]) is always a
// byte range of whole code points.
struct Decoded {
  std::vector<char32_t> code_points;
  std::vector<std::size_t> offsets;
};

inline Decoded decode(std::string_view bytes) {
  Decoded d;
  d.code_points.reserve(bytes.size());
  d.offsets.reserve(bytes.size() + 1);
  for (std::size_t i = 0; i < bytes.size();) {
    const Sequence s = next(bytes, i);
    d.code_points.push_back(s.code_point);
    d.offsets.push_back(i);
    i += s.length;
  }
  d.offsets.push_back(bytes.size());
  return d;
}

}  // namespace support::utf8
