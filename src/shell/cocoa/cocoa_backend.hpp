// The macOS backend of the window shell: AppKit, WKWebView and the user
// notification centre.
#pragma once

#include <memory>

#include "shell/backend.hpp"

namespace shell::cocoa {

std::unique_ptr<Backend> make_backend();

}  // namespace shell::cocoa
