/*
 * Short-circuits in order, so the handler runs only when set and given a parsed address.
 */
#include "shell/navigation_decision.hpp"

namespace shell {

bool navigation_allowed(std::string_view address_text, const NavigationHandler& handler) {
  auto address = url::Url::parse(address_text);
  return !address || !handler || handler(*address);
}

}  // namespace shell
