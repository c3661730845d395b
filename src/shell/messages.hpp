// Texts of the window shell: on standard error, or in an answer to a page.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace shell::messages {

inline constexpr std::string_view setup_failed = "Failed to setup app";
inline constexpr std::string_view setup_hook_error = "error encountered during setup hook: ";
inline constexpr std::string_view service_setup_failed = "failed to set up service ";
inline constexpr std::string_view label_taken = "a window with the label already exists: ";
inline constexpr std::string_view wrong_method =
    "the bridge takes POST requests from its web views";

// The page shown while a page whose web process died waits to load again.
inline constexpr std::string_view page_stopped_title = "VELTRANO AI";
inline constexpr std::string_view page_stopped_heading = "The page stopped";
inline constexpr std::string_view page_stopped_reload_now = "Reload now";
inline std::string page_stopped_explanation(std::chrono::seconds wait) {
  const long long count = wait.count();
  const bool in_minutes = count >= 60 && count % 60 == 0;
  const long long shown = in_minutes ? count / 60 : count;
  return "VELTRANO AI stopped showing the page. It will load the page again by itself in " +
         std::to_string(shown) + (in_minutes ? " minute" : " second") + (shown == 1 ? "" : "s") +
         ".";
}
// A call sent again as a message after its request failed, when the
// request had arrived: it ran (or runs) once, and its answer went to the
// failed request.
inline constexpr std::string_view resent_call_arrived =
    "the call was made, but its answer could not be delivered";

}  // namespace shell::messages
