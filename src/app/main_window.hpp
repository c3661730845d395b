// The set-up hook: creates the main window on the hosted application.
#pragma once

#include <string_view>

#include "shell/app.hpp"
#include "shell/shell_error.hpp"
#include "shell/window_spec.hpp"

namespace app {

inline constexpr std::string_view main_window_label = "main";
inline constexpr shell::LogicalSize main_window_inner_size{1280, 820};
inline constexpr shell::LogicalSize main_window_min_inner_size{380, 560};

shell::Result<void> setup_main_window(shell::App& app);

}  // namespace app
