// Variables the program sets in its own environment for itself (the
// renderer defaults) are meant for it and for the engine's helper processes,
// which inherit them. A program it starts for the user, such as the browser
// an address is opened in, gets the environment the user started it with.
#pragma once

#include <string>
#include <vector>

namespace support {

// Records these names as the program's own. Call once, right after setting
// them and before any other thread starts.
void mark_own_variables(std::vector<std::string> names);

// The process's environment without the variables marked as its own, as
// "NAME=value" entries: what a program started for the user gets.
std::vector<std::string> user_environment();

// The entries of a NULL-terminated environment whose names are not in names;
// an entry without "=" is kept as it stands.
std::vector<std::string> without_variables(const char* const* environment,
                                           const std::vector<std::string>& names);

}  // namespace support
