// Every text the outside opener produces. None reaches the user or the page:
// the navigation path drops them; they serve tests and debugging.
#pragma once

#include <string_view>

namespace services::opener::messages {

// "Launcher " + quoted command line + " failed with " + status text.
inline constexpr std::string_view launcher_prefix = "Launcher ";
inline constexpr std::string_view failed_with = " failed with ";

// Status texts: "exit status: 3", "signal: 9 (SIGKILL)", "signal: 6 (SIGABRT) (core dumped)".
inline constexpr std::string_view exit_status = "exit status: ";
inline constexpr std::string_view signal_status = "signal: ";
inline constexpr std::string_view core_dumped = " (core dumped)";
inline constexpr std::string_view unknown_wait_status = "wait status: ";

inline constexpr std::string_view refused_option_like =
    "Refused to open a text beginning with \"-\": the opener has no end of options and would "
    "read it as one";
inline constexpr std::string_view refused_nul_byte =
    "Refused to open a text holding a NUL byte: no command argument can carry it";

}  // namespace services::opener::messages
