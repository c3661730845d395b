// The command line that hands one text to the opener program.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "services/opener/opener_settings.hpp"
#include "support/expected.hpp"

namespace services::opener {

using CommandLine = std::vector<std::string>;

// program, the separator if there is one, then the text as one argument.
// Refuses, with an error text, what would not reach the program as that one
// address: a NUL byte (an argument ends at it) and, without a separator, a
// leading "-" (the program would take it as an option; some options even
// exit 0 without opening anything).
support::expected<CommandLine, std::string> build_command_line(const OpenerSettings& settings,
                                                               std::string_view text);

// Each argument in double quotes, separated by blanks; a double quote or a
// backslash inside an argument is escaped with a backslash so that the
// arguments can be told apart.
std::string quote_command_line(const CommandLine& command_line);

}  // namespace services::opener
