// Texts of the window shell that end up on standard error.
#pragma once

#include <string_view>

namespace shell::messages {

inline constexpr std::string_view setup_failed = "Failed to setup app";
inline constexpr std::string_view setup_hook_error = "error encountered during setup hook: ";
inline constexpr std::string_view service_setup_failed = "failed to set up service ";
inline constexpr std::string_view label_taken = "a window with the label already exists: ";

}  // namespace shell::messages
