// Starting the opener program: no shell, standard streams on the null
// device, working directory inherited, and the environment it is given.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "services/opener/command_line.hpp"
#include "support/expected.hpp"

namespace services::opener {

// Starts command_line[0] with the given arguments and returns its process id;
// the caller must reap it. The child starts with no signal blocked and every
// signal at its default action, whatever the calling thread (a GUI main
// thread may block or ignore some) has set, with no descriptor of ours
// beyond the three standard ones where the C library can close them, and
// with `environment` ("NAME=value" entries) as its whole environment. On
// failure, the system's text for the error ("No such file or directory").
support::expected<pid_t, std::string> start_process(const CommandLine& command_line,
                                                    const std::vector<std::string>& environment);

}  // namespace services::opener
