// The GTK 4 + WebKitGTK 6 backend of the window shell.
#pragma once

#include <memory>

#include "shell/backend.hpp"
#include "shell/webview/renderer_choice.hpp"

namespace shell::gtk {

// `renderer`: what start-up chose for this machine (web views follow it).
std::unique_ptr<Backend> make_backend(const RendererChoice& renderer = {});

}  // namespace shell::gtk
