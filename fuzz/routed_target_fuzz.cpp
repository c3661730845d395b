// libFuzzer target: decoding link-routing addresses and choosing what may
// leave the application. Any input must decode without a crash to valid
// UTF-8, the decoder must agree with an independent percent-encoding of its
// own output, and whatever goes out is a listed address within the length
// limit that reads back as itself.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/link_routing.hpp"
#include "services/opener/outside_address.hpp"
#include "support/utf8.hpp"
#include "url/url.hpp"

namespace {

// Strict UTF-8 (RFC 3629): no overlongs, no surrogates, nothing above U+10FFFF.
bool is_valid_utf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<uint8_t>(text[i]);
    size_t length = 0;
    uint32_t code_point = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2;
      code_point = lead & 0x1Fu;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      code_point = lead & 0x0Fu;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      code_point = lead & 0x07u;
    } else {
      return false;
    }
    if (i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      const auto byte = static_cast<uint8_t>(text[i + k]);
      if ((byte & 0xC0) != 0x80) return false;
      code_point = (code_point << 6) | (byte & 0x3Fu);
    }
    constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code_point < kSmallest[length] || code_point > 0x10FFFF) return false;
    if (code_point >= 0xD800 && code_point <= 0xDFFF) return false;
    i += length;
  }
  return true;
}

std::string percent_encode_every_byte(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : text) {
    const auto byte = static_cast<uint8_t>(c);
    out.push_back('%');
    out.push_back(kHex[byte >> 4]);
    out.push_back(kHex[byte & 0x0F]);
  }
  return out;
}

void check(bool condition) {
  if (!condition) __builtin_trap();
}

const std::string kSchemes[] = {"https", "http", "mailto", "tel"};

void check_outside(std::string_view text) {
  const auto out = services::opener::outside_address(text, kSchemes);
  if (!out) return;
  check(out->size() <= services::opener::kMaxOutsideAddressBytes);
  // Printable ASCII only: nothing a handler could read as an end of line, a
  // NUL that ends the argument, or a leading option.
  for (char c : *out) check(c >= 0x20 && c < 0x7F);
  check(!out->starts_with('-'));
  const auto again = url::Url::parse(*out);
  check(again.has_value() && again->href() == *out);
  bool listed = false;
  for (const std::string& scheme : kSchemes) listed = listed || again->scheme() == scheme;
  check(listed);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string target = app::decode_routed_target(input);
  check(is_valid_utf8(target));
  check_outside(target);
  check_outside(input);

  // Valid UTF-8 is read back unchanged, so the repair is idempotent.
  check(support::utf8::repair(target) == target);

  // The page's encoding of a target, in either case of hex digit, decodes to
  // exactly that target.
  const std::string encoded = percent_encode_every_byte(target);
  check(app::decode_routed_target(std::string(app::LINK_ROUTING_PREFIX) + encoded) == target);

  // With no escape and nothing to repair, only the prefixes go.
  std::string_view rest = input;
  while (rest.starts_with(app::LINK_ROUTING_PREFIX))
    rest.remove_prefix(app::LINK_ROUTING_PREFIX.size());
  if (rest.find('%') == std::string_view::npos && is_valid_utf8(rest)) check(target == rest);
  return 0;
}
