#include "bridge/origin.hpp"

#include <string_view>
#include <utility>

#include "config/access_rules.hpp"
#include "url/url.hpp"

namespace bridge {

CallOrigin judge_origin(std::string_view page_address, const url::Url& front_end) {
  auto address = url::Url::parse(page_address);
  if (!address) {
    return CallOrigin::unknown();
  }
  // The internal scheme is not a special scheme, so its origin is opaque:
  // compare the address's own scheme and host.
  if (address->scheme() == internal_scheme && address->host() &&
      address->host()->serialize() == internal_host) {
    return CallOrigin::local();
  }
  // Tuple origins compare scheme, host and port; an opaque origin (data:,
  // sandboxed frames) is never equal to anything.
  if (address->origin() == front_end.origin()) {
    return CallOrigin::local();
  }
  return CallOrigin{config::OriginKind::remote, std::move(*address)};
}

}  // namespace bridge
