// Texts of the window shell: on standard error, or in an answer to a page.
#pragma once

#include <string_view>

namespace shell::messages {

inline constexpr std::string_view setup_failed = "Failed to setup app";
inline constexpr std::string_view setup_hook_error = "error encountered during setup hook: ";
inline constexpr std::string_view service_setup_failed = "failed to set up service ";
inline constexpr std::string_view label_taken = "a window with the label already exists: ";
inline constexpr std::string_view wrong_method =
    "the bridge takes POST requests from its web views";

}  // namespace shell::messages
