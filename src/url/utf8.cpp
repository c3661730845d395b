/*
 * Walks a byte string one UTF-8 sequence at a time. Both public functions rely on sequence_length,
 * which gives the number of bytes to advance, or 0 for ill-formed bytes. The check stops at the
 * first 0, while the repair writes one replacement character and skips the bad subpart.
 */
#include "url/utf8.hpp"

#include <cstddef>

namespace url::utf8 {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the well-formed sequence at `i`, or 0 when the bytes there are
// ill-formed; `*subpart` then gets the length of the maximal subpart to
// replace (at least 1).
size_t sequence_length(std::string_view s, size_t i, size_t* subpart) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char lead = byte(i);
  *subpart = 1;
  if (lead < 0x80) return 1;
  size_t need = 0;
  // Bounds for the next continuation byte. Only the second byte can have narrower ones: E0 80
  // fails because 80 is below A0, an overlong form.
  unsigned char lower = 0x80;
  unsigned char upper = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2;
    if (lead == 0xE0) lower = 0xA0;
    if (lead == 0xED) upper = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3;
    if (lead == 0xF0) lower = 0x90;
    if (lead == 0xF4) upper = 0x8F;
  } else {
    return 0;
  }
  for (size_t k = 1; k <= need; ++k) {
    if (i + k >= s.size()) return 0;
    const unsigned char b = byte(i + k);
    // *subpart keeps the bytes accepted so far: E2 82 41 leaves 2, so scrub replaces two bytes and
    // reads 41 again.
    if (b < lower || b > upper) return 0;
    lower = 0x80;
    upper = 0xBF;
    *subpart = k + 1;
  }
  return need + 1;
}

}  // namespace

bool is_valid(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    size_t subpart = 0;
    const size_t n = sequence_length(bytes, i, &subpart);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string scrub(std::string_view bytes) {
  if (is_valid(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size() + 8);
  for (size_t i = 0; i < bytes.size();) {
    size_t subpart = 0;
    const size_t n = sequence_length(bytes, i, &subpart);
    if (n == 0) {
      out += kReplacement;
      i += subpart;
    } else {
      out.append(bytes.substr(i, n));
      i += n;
    }
  }
  return out;
}

}  // namespace url::utf8
