// Texts of the GTK backend that end up on standard error.
#pragma once

#include <string_view>

namespace shell::gtk::messages {

inline constexpr std::string_view no_display =
    "failed to initialize GTK: no display could be opened";

}  // namespace shell::gtk::messages
