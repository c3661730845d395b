// The GTK 4 + WebKitGTK 6 backend of the window shell.
#pragma once

#include <memory>

#include "shell/backend.hpp"

namespace shell::gtk {

std::unique_ptr<Backend> make_backend();

}  // namespace shell::gtk
