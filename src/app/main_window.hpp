// The main window on the hosted application, made by the set-up hook that
// start-up installs (startup.hpp).
#pragma once

#include <string_view>

#include "shell/app.hpp"
#include "shell/shell_error.hpp"
#include "shell/window_spec.hpp"

namespace services::opener {
class OpenerService;
}

namespace app {

inline constexpr std::string_view main_window_label = "main";
inline constexpr shell::LogicalSize main_window_inner_size{1280, 820};
inline constexpr shell::LogicalSize main_window_min_inner_size{380, 560};

// Addresses the navigation policy refuses leave through `opener`, a service
// registered on the same application (it lives as long as the application).
shell::Result<void> setup_main_window(shell::App& app,
                                      const services::opener::OpenerService& opener);

}  // namespace app
