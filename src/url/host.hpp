// WHATWG URL Standard, hosts: domains, IPv4 and IPv6 addresses, opaque hosts
// and the empty host; their parser and serializer.
//
// PUBLIC CONTRACT (see url.hpp).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "url/parse_error.hpp"

namespace url {

enum class HostKind { domain, ipv4, ipv6, opaque, empty };

struct Host {
  HostKind kind = HostKind::empty;
  std::string text;  // domain (ASCII, lower case) or opaque host
  uint32_t ipv4 = 0;
  std::array<uint16_t, 8> ipv6{};
  // "example.com", "192.0.2.1", "[::1]", the opaque text, or "".
  std::string serialize() const;
  friend bool operator==(const Host&, const Host&) = default;
};

// The host parser (URL Standard 3.5). `is_opaque` is true for the hosts of
// URLs whose scheme is not special: those are only percent-encoded, never
// mapped through IDNA or read as IPv4.
Result<Host> parse_host(std::string_view input, bool is_opaque);

// https://url.spec.whatwg.org/#concept-ipv4-parser: one to four dot-separated numbers in decimal,
// octal ("0" prefix) or hex ("0x" prefix); the last one fills the remaining bytes.
Result<uint32_t> parse_ipv4(std::string_view input);
// https://url.spec.whatwg.org/#concept-ipv6-parser: the text between the brackets, without them.
Result<std::array<uint16_t, 8>> parse_ipv6(std::string_view input);
// Whether a domain's last label reads as a number, which makes the host
// parser treat the whole domain as IPv4 (and so reject "1.2.3.4.5").
bool ends_in_a_number(std::string_view domain);

std::string serialize_ipv4(uint32_t address);
// Lower-case hex pieces, the first longest run of two or more zero pieces
// compressed to "::", no brackets.
std::string serialize_ipv6(const std::array<uint16_t, 8>& address);

}  // namespace url
