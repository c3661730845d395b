// The question put to the application before a navigation, as every
// backend asks it: the address the web view reports, parsed by the URL
// Standard; an address that does not parse is let through without asking.
#pragma once

#include <string_view>

#include "shell/window_spec.hpp"

namespace shell {

bool navigation_allowed(std::string_view address_text, const NavigationHandler& handler);

}  // namespace shell
