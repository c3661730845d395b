// What a finished opener process tells: success, or an error text.
#pragma once

#include <string>

#include "services/opener/command_line.hpp"
#include "support/expected.hpp"

namespace services::opener {

// "exit status: 3", "signal: 9 (SIGKILL)", with " (core dumped)" where the
// system says so. `wait_status` is the raw status from waitpid().
std::string describe_wait_status(int wait_status);

// Exit status zero is success; anything else is "Launcher " + the quoted
// command line + " failed with " + the status text.
support::expected<void, std::string> judge_wait_status(const CommandLine& command_line,
                                                       int wait_status);

}  // namespace services::opener
