// What the machine offers for drawing, learnt before GTK starts, and the
// renderer defaults that follow from it.
#pragma once

#include <optional>
#include <string>

#include "shell/renderer_choice.hpp"

namespace shell::gtk {

// The number of DRI render nodes (/dev/dri/renderD*).
int count_render_nodes();

// GL_RENDERER of a GLES context on EGL's surfaceless platform, which opens
// the default render node without a display; nothing when EGL or the context
// is not there. Loads libEGL only when called.
std::optional<std::string> read_gl_renderer();

// The facts for choose_renderer(): the renderer text is read only when a
// render node exists, since without one there is nothing to ask.
RendererFacts probe_renderer_facts();

// Probes, chooses and sets the chosen defaults in the environment, without
// replacing any variable already set, and gives the choice for the backend.
// Call it first thing in main(), while the process has one thread: the web
// processes inherit the environment.
RendererChoice apply_renderer_defaults();

}  // namespace shell::gtk
