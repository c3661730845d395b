// Whether the page that sent a call is one of the application's own pages
// (local) or any other page (remote, with its address).
#pragma once

#include <optional>
#include <string_view>

#include "config/access_rules.hpp"
#include "url/url.hpp"

namespace bridge {

// The window shell's own internal address. Nothing is served there today,
// but a page at that scheme and host would be the shell's own.
inline constexpr std::string_view internal_scheme = "veltrano";
inline constexpr std::string_view internal_host = "localhost";

struct CallOrigin {
  config::OriginKind kind = config::OriginKind::remote;
  // The page's address for a remote origin; nullopt when the transport gave
  // no address that parses (an opaque "null" origin): no grant matches it.
  std::optional<url::Url> address;

  static CallOrigin local() { return CallOrigin{config::OriginKind::local, std::nullopt}; }
  static CallOrigin unknown() { return CallOrigin{}; }
};

// Judges `page_address` (a full address or a serialised origin) against the
// hosted application's address: local when it has the internal scheme and
// host, or the same scheme, host and port as `front_end`.
CallOrigin judge_origin(std::string_view page_address, const url::Url& front_end);

}  // namespace bridge
