/*
 * Strips leading prefixes first and percent-decodes once afterwards, so a prefix that only appears
 * through decoding stays in the result.
 */
#include "app/link_routing.hpp"

#include <string>
#include <string_view>

#include "support/utf8.hpp"
#include "url/percent_encoding.hpp"

namespace app {

std::string decode_routed_target(std::string_view serialization) {
  while (serialization.starts_with(LINK_ROUTING_PREFIX)) {
    serialization.remove_prefix(LINK_ROUTING_PREFIX.size());
  }
  return support::utf8::repair(url::percent_decode(serialization));
}

}  // namespace app
