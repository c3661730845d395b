// What the machine offers for drawing, learnt before GTK starts, and the
// renderer defaults that follow from it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shell/webview/renderer_choice.hpp"

namespace shell::gtk {

// The kernel driver of each DRI render node (/dev/dri/renderD*), "" where
// it cannot be read.
std::vector<std::string> render_node_drivers();

// GL_RENDERER of a GLES context on EGL's surfaceless platform, which opens
// the default render node without a display; nothing when EGL or the context
// is not there. Loads libEGL only when called.
std::optional<std::string> read_gl_renderer();

// The facts for choose_renderer(): the renderer text is read only when a
// render node exists and its driver does not already tell.
RendererFacts probe_renderer_facts();

// Probes, chooses and sets the chosen defaults in the environment, without
// replacing any variable already set, and gives the choice for the backend.
// Call it first thing in main(), while the process has one thread: the web
// processes inherit the environment. The variables it sets are marked as
// the program's own, which programs opened for the user do not get.
RendererChoice apply_renderer_defaults();

}  // namespace shell::gtk
