// The download-link script, embedded at build time from the .js file beside
// this header.
#pragma once

#include <string_view>

namespace shell::desktop::files {

extern const std::string_view download_links_js;  // download_links.js

}  // namespace shell::desktop::files
