// The services' page scripts, embedded at build time from the .js files
// beside their services.
#pragma once

#include <string_view>

namespace services::scripts {

extern const std::string_view opener_click;  // opener/click_script.js

}  // namespace services::scripts
