// The window shell's built-in services, registered before the
// application's own.
#pragma once

#include <memory>
#include <vector>

#include "shell/builtin/shell_queries.hpp"
#include "shell/service.hpp"

namespace shell::builtin {

std::vector<std::unique_ptr<Service>> make_builtin_services(ShellQueries* queries);

}  // namespace shell::builtin
