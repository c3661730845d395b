// The failure lines of start-up, each "message: cause" on standard error,
// and the causes the set-up hook gives.
#pragma once

#include <string_view>

namespace app::messages {

inline constexpr std::string_view entropy_failed = "failed to draw the bridge key";
inline constexpr std::string_view config_thread_failed = "unable to create thread with 8MiB stack";
inline constexpr std::string_view could_not_start = "VELTRANO AI could not start";
inline constexpr std::string_view no_app_address = "the configuration names no front-end address";

}  // namespace app::messages
