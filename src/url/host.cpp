/*
 * Turns the host part of a URL into a typed Host and writes such a host back as text. parse_host
 * picks the route: brackets lead to the IPv6 parser, opaque hosts are only checked and escaped,
 * and the rest is percent-decoded, repaired to valid UTF-8 and mapped to ASCII. Only that ASCII
 * form is tested for forbidden characters and for a numeric last label, which decides between an
 * IPv4 address and a domain. Failures travel back as ParseError values, and no partly filled host
 * is returned with them.
 */
#include "url/host.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/ascii.hpp"
#include "support/expected.hpp"
#include "support/utf8.hpp"
#include "url/idna.hpp"
#include "url/messages.hpp"
#include "url/parse_error.hpp"
#include "url/percent_encoding.hpp"

namespace url {
namespace {

// The returned type names no success type, so the same helper serves parsers that yield a Host, a
// number or an array.
support::unexpected<ParseError> fail(std::string_view reason) {
  return support::unexpected(ParseError{std::string(reason)});
}

using support::ascii::is_digit;
using support::ascii::is_hex_digit;
// The digit must have passed is_hex_digit first: the -1 for other characters would become a huge
// unsigned number.
unsigned hex_value(char c) { return static_cast<unsigned>(support::ascii::hex_value(c)); }

// https://url.spec.whatwg.org/#forbidden-host-code-point: these delimit or break URL syntax.
bool is_forbidden_host_code_point(unsigned char c) {
  switch (c) {
    case 0x00:
    case '\t':
    case '\n':
    case '\r':
    case ' ':
    case '#':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '@':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '|':
      return true;
    default:
      return false;
  }
}

// Forbidden domain code points add controls, "%" and DEL: a domain that still
// holds them after IDNA mapping would be ambiguous on the wire.
bool is_forbidden_domain_code_point(unsigned char c) {
  return is_forbidden_host_code_point(c) || c <= 0x1F || c == '%' || c == 0x7F;
}

// The result has at least one part, so callers may use back() unchecked. Empty parts are kept:
// "1..2" gives "1", "" and "2", and a trailing dot gives an empty last part.
std::vector<std::string_view> split_on_dots(std::string_view s) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    const size_t dot = s.find('.', start);
    if (dot == std::string_view::npos) {
      parts.push_back(s.substr(start));
      return parts;
    }
    parts.push_back(s.substr(start, dot - start));
    start = dot + 1;
  }
}

// https://url.spec.whatwg.org/#ipv4-number-parser: values beyond 2^32 only need to be known as
// "too big", so they saturate instead of overflowing.
std::optional<uint64_t> parse_ipv4_number(std::string_view input) {
  if (input.empty()) return std::nullopt;
  unsigned radix = 10;
  if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
    input.remove_prefix(2);
    radix = 16;
  } else if (input.size() >= 2 && input[0] == '0') {
    input.remove_prefix(1);
    radix = 8;
  }
  // Nothing left after the prefix counts as zero, which covers both "0" and a bare "0x".
  if (input.empty()) return 0;
  // The cap lies above 2^32, the largest limit parse_ipv4 compares with, so a capped value is
  // still refused there. It is also low enough that cap * 16 + 15 fits in 64 bits. The loop goes
  // on after capping, so a bad digit later in the text still fails.
  constexpr uint64_t kCap = uint64_t{1} << 40;
  uint64_t value = 0;
  for (char c : input) {
    unsigned digit = 0;
    if (radix == 16 && is_hex_digit(c)) {
      digit = hex_value(c);
    } else if (radix == 10 && is_digit(c)) {
      digit = static_cast<unsigned>(c - '0');
    } else if (radix == 8 && c >= '0' && c <= '7') {
      digit = static_cast<unsigned>(c - '0');
    } else {
      return std::nullopt;
    }
    value = value * radix + digit;
    if (value > kCap) value = kCap;
  }
  return value;
}

// https://url.spec.whatwg.org/#concept-opaque-host-parser: no mapping, only escaping of controls
// and non-ASCII, after refusing the code points that would end a host.
Result<Host> parse_opaque_host(std::string_view input) {
  for (char c : input) {
    if (is_forbidden_host_code_point(static_cast<unsigned char>(c)))
      return fail(messages::invalid_host);
  }
  Host host;
  host.text = percent_encode(input, EncodeSet::c0_control);
  host.kind = host.text.empty() ? HostKind::empty : HostKind::opaque;
  return host;
}

}  // namespace

Result<uint32_t> parse_ipv4(std::string_view input) {
  std::vector<std::string_view> parts = split_on_dots(input);
  // One trailing dot is allowed, as in "1.2.3.4."; a lone empty part stays and fails as a number.
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return fail(messages::invalid_ipv4);
  std::vector<uint64_t> numbers;
  for (std::string_view part : parts) {
    const std::optional<uint64_t> n = parse_ipv4_number(part);
    if (!n) return fail(messages::invalid_ipv4);
    numbers.push_back(*n);
  }
  for (size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) return fail(messages::invalid_ipv4);
  }
  // The last number fills all bytes the earlier ones leave. "127.1" has two numbers, so the last
  // may take 5 - 2 = 3 bytes and must be below 2^24; the result is (127 << 24) + 1, or 127.0.0.1.
  const size_t free_bytes = 5 - numbers.size();
  if (numbers.back() >= (uint64_t{1} << (8 * free_bytes))) return fail(messages::invalid_ipv4);
  uint64_t address = numbers.back();
  for (size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
  return static_cast<uint32_t>(address);
}

Result<std::array<uint16_t, 8>> parse_ipv6(std::string_view input) {
  std::array<uint16_t, 8> address{};
  size_t piece_index = 0;
  std::optional<size_t> compress;
  size_t pointer = 0;
  // Yields -1 past the end, so lookahead needs no bounds check. The unsigned cast keeps a 0xFF
  // byte from looking like that end mark.
  const auto at = [&](size_t i) -> int {
    return i < input.size() ? static_cast<unsigned char>(input[i]) : -1;
  };
  const auto bad = [] { return fail(messages::invalid_ipv6); };

  if (at(pointer) == ':') {
    if (at(pointer + 1) != ':') return bad();
    pointer += 2;
    ++piece_index;
    // Remembers the piece index just after the "::"; the zeros it stands for are put in once all
    // pieces are read.
    compress = piece_index;
  }
  while (at(pointer) != -1) {
    if (piece_index == 8) return bad();
    // The colon that ends a piece is consumed with that piece, so one met here completes a "::". A
    // second "::" would leave the length of each run open.
    if (at(pointer) == ':') {
      if (compress) return bad();
      ++pointer;
      ++piece_index;
      compress = piece_index;
      continue;
    }
    unsigned value = 0;
    size_t length = 0;
    while (length < 4 && at(pointer) != -1 && is_hex_digit(input[pointer])) {
      value = value * 0x10 + hex_value(input[pointer]);
      ++pointer;
      ++length;
    }
    if (at(pointer) == '.') {
      // An IPv4 address in the last two pieces ("::ffff:192.0.2.1").
      if (length == 0) return bad();
      // The digits were read as hexadecimal; step back to read them again as decimal. The IPv4
      // part fills two pieces, so at most six may come before it.
      pointer -= length;
      if (piece_index > 6) return bad();
      int numbers_seen = 0;
      while (at(pointer) != -1) {
        std::optional<unsigned> ipv4_piece;
        if (numbers_seen > 0) {
          if (at(pointer) == '.' && numbers_seen < 4) {
            ++pointer;
          } else {
            return bad();
          }
        }
        if (at(pointer) == -1 || !is_digit(input[pointer])) return bad();
        while (at(pointer) != -1 && is_digit(input[pointer])) {
          const auto number = static_cast<unsigned>(input[pointer] - '0');
          if (!ipv4_piece) {
            ipv4_piece = number;
          } else if (*ipv4_piece == 0) {
            return bad();  // no leading zeros
          } else {
            *ipv4_piece = *ipv4_piece * 10 + number;
          }
          if (*ipv4_piece > 255) return bad();
          ++pointer;
        }
        // Two decimal bytes share one piece: 192.0 gives 192 * 0x100 + 0 = 0xC000. The index
        // therefore moves on after the second and fourth numbers only.
        address[piece_index] = static_cast<uint16_t>(address[piece_index] * 0x100 + *ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece_index;
      }
      if (numbers_seen != 4) return bad();
      break;
    }
    if (at(pointer) == ':') {
      ++pointer;
      // A single colon may not end the address: "1:" fails, while in "1::" the second colon is
      // handled by the next round.
      if (at(pointer) == -1) return bad();
    } else if (at(pointer) != -1) {
      return bad();
    }
    address[piece_index] = static_cast<uint16_t>(value);
    ++piece_index;
  }
  if (compress) {
    // Move the pieces after the "::" to the end of the address.
    size_t swaps = piece_index - *compress;
    // Swapping from the back moves the later pieces without overwriting any. For "1::2", compress
    // is 2 and one piece follows, so address[2] trades places with the zero in address[7].
    piece_index = 7;
    while (piece_index != 0 && swaps > 0) {
      std::swap(address[piece_index], address[*compress + swaps - 1]);
      --piece_index;
      --swaps;
    }
  } else if (piece_index != 8) {
    return bad();
  }
  return address;
}

bool ends_in_a_number(std::string_view domain) {
  std::vector<std::string_view> parts = split_on_dots(domain);
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  const std::string_view last = parts.back();
  if (!last.empty()) {
    bool all_digits = true;
    for (char c : last) all_digits = all_digits && is_digit(c);
    // All digits is enough, even if the number is invalid: "09" is not octal, yet it counts, so
    // parse_ipv4 then refuses the host instead of it passing as a domain.
    if (all_digits) return true;
  }
  return parse_ipv4_number(last).has_value();
}

Result<Host> parse_host(std::string_view input, bool is_opaque) {
  if (!input.empty() && input.front() == '[') {
    if (input.size() < 2 || input.back() != ']') return fail(messages::invalid_ipv6);
    auto address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) return support::unexpected(address.error());
    Host host;
    host.kind = HostKind::ipv6;
    host.ipv6 = *address;
    return host;
  }
  // Comes before the empty check because an opaque host may be empty.
  if (is_opaque) return parse_opaque_host(input);
  if (input.empty()) return fail(messages::missing_host);

  const std::string domain = support::utf8::repair(percent_decode(input));
  std::optional<std::string> ascii = idna::domain_to_ascii(domain, false);
  if (!ascii) return fail(messages::invalid_domain);
  // Tested on the mapped text, not the input, since decoding can bring delimiters back: "%2F"
  // becomes "/".
  for (char c : *ascii) {
    if (is_forbidden_domain_code_point(static_cast<unsigned char>(c))) {
      return fail(messages::invalid_host);
    }
  }
  Host host;
  if (ends_in_a_number(*ascii)) {
    auto address = parse_ipv4(*ascii);
    if (!address) return support::unexpected(address.error());
    host.kind = HostKind::ipv4;
    host.ipv4 = *address;
    return host;
  }
  host.kind = HostKind::domain;
  host.text = std::move(*ascii);
  return host;
}

std::string serialize_ipv4(uint32_t address) {
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    out += std::to_string((address >> shift) & 0xFF);
    if (shift > 0) out += '.';
  }
  return out;
}

std::string serialize_ipv6(const std::array<uint16_t, 8>& address) {
  // Find the first longest run of zero pieces; a lone zero is not compressed.
  size_t best_start = 8;
  // Starting at 1 with a strict comparison skips lone zeros and lets the first of equally long
  // runs win. With no such run, best_start stays 8, an index the output loop never reaches.
  size_t best_length = 1;
  for (size_t i = 0; i < 8;) {
    if (address[i] != 0) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < 8 && address[j] == 0) ++j;
    if (j - i > best_length) {
      best_start = i;
      best_length = j - i;
    }
    i = j;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  bool ignore0 = false;
  for (size_t i = 0; i < 8; ++i) {
    if (ignore0 && address[i] == 0) continue;
    ignore0 = false;
    if (i == best_start) {
      // The piece before the run has already written its colon, so one more makes "::"; a run at
      // the start needs both.
      out += i == 0 ? "::" : ":";
      ignore0 = true;
      continue;
    }
    const uint16_t piece = address[i];
    bool started = false;
    for (int shift = 12; shift >= 0; shift -= 4) {
      const unsigned nibble = (piece >> shift) & 0xF;
      // Leading zero digits are dropped but the last is kept: 0x0db8 gives "db8" and 0 gives "0".
      if (nibble != 0 || started || shift == 0) {
        out += kHex[nibble];
        started = true;
      }
    }
    if (i != 7) out += ':';
  }
  return out;
}

std::string Host::serialize() const {
  switch (kind) {
    case HostKind::ipv4:
      return serialize_ipv4(ipv4);
    case HostKind::ipv6:
      return "[" + serialize_ipv6(ipv6) + "]";
    case HostKind::domain:
    case HostKind::opaque:
    case HostKind::empty:
      break;
  }
  return text;
}

}  // namespace url
