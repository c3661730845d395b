/*
 * Decodes the target of a routed link from its serialized form to valid UTF-8.
 * decode_routed_target strips the routing prefix, undoes the percent escapes and then repairs the
 * resulting bytes, in that order, since an escape can yield a byte that is not valid UTF-8. No
 * step reports an error: a malformed escape stays as text and malformed UTF-8 becomes U+FFFD.
 */
#include "lib/link_routing.hpp"

#include <cstdint>
#include <optional>

namespace app {
namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

std::optional<uint8_t> hex_value(char c) {
  if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<uint8_t>(c - 'A' + 10);
  if (c >= 'a' && c <= 'f') return static_cast<uint8_t>(c - 'a' + 10);
  return std::nullopt;
}

// Checks nothing itself: the decoder's byte bounds already rule out surrogates and values above
// U+10FFFF.
void append_utf8(std::string& out, uint32_t code_point) {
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

}  // namespace

// Makes a single pass, so decoded output is not decoded again: "%41" gives "A", "%2541" gives
// "%41", and "%4G" or a trailing "%4" stays as it is.
std::string percent_decode_lenient(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      const auto high = hex_value(text[i + 1]);
      const auto low = hex_value(text[i + 2]);
      if (high && low) {
        out.push_back(static_cast<char>((*high << 4) | *low));
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

// The decoder keeps the bounds of the next continuation byte so that overlong
// forms, surrogates and code points above U+10FFFF fail at the first byte that
// proves them wrong; that byte is then read again as the start of a sequence.
std::string utf8_with_replacement(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  uint32_t code_point = 0;
  int bytes_needed = 0;
  int bytes_seen = 0;
  uint8_t lower = 0x80;
  uint8_t upper = 0xBF;
  size_t i = 0;
  while (i < bytes.size()) {
    const auto byte = static_cast<uint8_t>(bytes[i]);
    if (bytes_needed == 0) {
      ++i;
      if (byte <= 0x7F) {
        out.push_back(static_cast<char>(byte));
      } else if (byte >= 0xC2 && byte <= 0xDF) {
        bytes_needed = 1;
        code_point = byte & 0x1Fu;
      } else if (byte >= 0xE0 && byte <= 0xEF) {
        // The narrowed bound holds for the first continuation byte alone; the reset after an
        // accepted byte restores 80..BF for the rest.
        if (byte == 0xE0) lower = 0xA0;
        if (byte == 0xED) upper = 0x9F;
        bytes_needed = 2;
        code_point = byte & 0x0Fu;
      } else if (byte >= 0xF0 && byte <= 0xF4) {
        if (byte == 0xF0) lower = 0x90;
        if (byte == 0xF4) upper = 0x8F;
        bytes_needed = 3;
        code_point = byte & 0x07u;
      } else {
        out.append(kReplacementCharacter);
      }
      continue;
    }
    if (byte < lower || byte > upper) {
      // Not consumed: it starts the next sequence.
      code_point = 0;
      bytes_needed = 0;
      bytes_seen = 0;
      lower = 0x80;
      upper = 0xBF;
      out.append(kReplacementCharacter);
      continue;
    }
    ++i;
    lower = 0x80;
    upper = 0xBF;
    // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    code_point = (code_point << 6) | (byte & 0x3Fu);
    if (++bytes_seen == bytes_needed) {
      append_utf8(out, code_point);
      code_point = 0;
      bytes_needed = 0;
      bytes_seen = 0;
    }
  }
  // Input that ends inside a sequence gives one U+FFFD, however many of its bytes were read.
  if (bytes_needed != 0) out.append(kReplacementCharacter);
  return out;
}

std::string decode_routed_target(std::string_view serialization) {
  // Repeated prefixes are removed too, but only in literal form: this runs before decoding, so a
  // percent-encoded prefix stays in the target.
  while (serialization.starts_with(LINK_ROUTING_PREFIX)) {
    serialization.remove_prefix(LINK_ROUTING_PREFIX.size());
  }
  return utf8_with_replacement(percent_decode_lenient(serialization));
}

}  // namespace app
