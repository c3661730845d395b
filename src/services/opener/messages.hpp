// Every text the outside opener produces. None reaches the user or the page:
// the navigation path drops them; they serve tests and debugging.
#pragma once

#include <string_view>

namespace services::opener::messages {

// "Launcher " + quoted command line + " failed with " + status text.
inline constexpr std::string_view kLauncherPrefix = "Launcher ";
inline constexpr std::string_view kFailedWith = " failed with ";

// Status texts: "exit status: 3", "signal: 9 (SIGKILL)", "signal: 6 (SIGABRT) (core dumped)".
inline constexpr std::string_view kExitStatus = "exit status: ";
inline constexpr std::string_view kSignal = "signal: ";
inline constexpr std::string_view kCoreDumped = " (core dumped)";
inline constexpr std::string_view kUnknownWaitStatus = "wait status: ";

inline constexpr std::string_view kRefusedOptionLike =
    "Refused to open a text beginning with \"-\": the opener has no end of options and would "
    "read it as one";
inline constexpr std::string_view kRefusedNulByte =
    "Refused to open a text holding a NUL byte: no command argument can carry it";

}  // namespace services::opener::messages
