// The application's own page scripts, embedded at build time from the .js
// files beside this header.
#pragma once

#include <string_view>

namespace app::scripts {

extern const std::string_view page_integration;  // page_integration.js

}  // namespace app::scripts
