// WHATWG URL Standard, hosts: domains, IPv4 and IPv6 addresses, opaque hosts
// and the empty host; their parser and serializer.
//
// PUBLIC CONTRACT (see url.hpp).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace url {

enum class HostKind { domain, ipv4, ipv6, opaque, empty };

struct Host {
  HostKind kind = HostKind::empty;
  std::string text;                  // domain (ASCII, lower case) or opaque host
  uint32_t ipv4 = 0;
  std::array<uint16_t, 8> ipv6{};
  // "example.com", "192.0.2.1", "[::1]", the opaque text, or "".
  std::string serialize() const;
  friend bool operator==(const Host&, const Host&) = default;
};

}  // namespace url
