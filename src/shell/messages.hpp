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

// A call sent again as a message after its request failed, when the
// request had arrived: it ran (or runs) once, and its answer went to the
// failed request.
inline constexpr std::string_view resent_call_arrived =
    "the call was made, but its answer could not be delivered";

}  // namespace shell::messages
