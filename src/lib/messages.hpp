// The failure lines of start-up, each "message: cause" on standard error.
#pragma once

#include <string_view>

namespace app::messages {

inline constexpr std::string_view entropy_failed = "failed to draw the bridge key";
inline constexpr std::string_view config_thread_failed = "unable to create thread with 8MiB stack";
inline constexpr std::string_view could_not_start = "VELTRANO AI could not start";
inline constexpr std::string_view invalid_app_url = "valid app url";

}  // namespace app::messages
