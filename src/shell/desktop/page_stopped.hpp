// The application's own page, shown in place of a page whose web process
// died while it waits to load the page again: it says that the page stopped,
// when it comes back, and offers to load it now.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace shell::desktop {

// The page's whole document. `address` is loaded by its button; the texts
// come from the shell's messages. Every inserted text is escaped for HTML.
std::string page_stopped_html(std::string_view address, std::chrono::seconds wait);

}  // namespace shell::desktop
