// The "page stopped" page's files, embedded at build time from the .html
// and .js files beside this header.
#pragma once

#include <string_view>

namespace shell::desktop::files {

extern const std::string_view page_stopped_html;  // page_stopped.html
extern const std::string_view page_stopped_js;    // page_stopped.js

}  // namespace shell::desktop::files
