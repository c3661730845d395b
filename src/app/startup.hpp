// Start-up and assembly: everything between the process's start and the
// event loop.
#pragma once

#include <functional>
#include <memory>

#include "config/configuration.hpp"
#include "shell/app.hpp"
#include "shell/backend.hpp"
#include "support/expected.hpp"

namespace app {

// Registers the services, in order, on `builder` and installs the hook.
void assemble(shell::AppBuilder& builder);

// Builds the configuration record on a thread of its own with an 8 MiB
// stack, as the generated configuration needs; ends the process on failure.
config::Configuration build_configuration_on_worker();

// The record, or the end of the process with the build's failure line.
config::Configuration take_configuration(
    support::expected<config::Configuration, config::ConfigError> built);

// Everything before the event loop: the key, the services, the
// configuration and the built application; ends the process on failure.
shell::App prepare(std::unique_ptr<shell::Backend> backend);

// The whole start-up; hands the main thread to the event loop for good.
[[noreturn]] void start(std::unique_ptr<shell::Backend> backend);

}  // namespace app
