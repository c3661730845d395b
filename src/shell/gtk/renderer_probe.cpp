/*
 * Learns which GL renderer the machine offers and turns the answer into environment defaults.
 * Control runs from apply_renderer_defaults() to probe_renderer_facts(), which collects the
 * toolkit's GL switch, the render nodes' drivers and the environment, and starts EGL briefly when
 * the drivers leave the question open. choose_renderer() then decides on those facts alone. A
 * failed probe step yields an empty string or nullopt, so the choice is still made. The
 * environment is the shared state: it is copied into the facts before setenv() changes it.
 */
#include "shell/gtk/renderer_probe.hpp"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <EGL/eglplatform.h>
#include <dlfcn.h>
#include <glob.h>
#include <gtk/gtk.h>
#include <stdlib.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "shell/webview/renderer_choice.hpp"
#include "support/own_environment.hpp"

// POSIX leaves this declaration to the program. It stays outside the namespaces, since inside one
// it would name a different variable.
extern char** environ;

namespace shell::gtk {

namespace {

// GL_RENDERER from GLES2/gl2.h, without pulling in the GL headers.
constexpr unsigned gl_renderer_name = 0x1F01;

template <typename F>
F symbol(void* library, const char* name) {
  return reinterpret_cast<F>(dlsym(library, name));
}

// EGL entry points found at run time, so a machine without the library gives no renderer text. The
// pointers may be called only after load() has returned true.
struct Egl {
  PFNEGLGETPROCADDRESSPROC get_proc_address = nullptr;
  PFNEGLGETPLATFORMDISPLAYPROC get_platform_display = nullptr;
  PFNEGLINITIALIZEPROC initialize = nullptr;
  PFNEGLTERMINATEPROC terminate = nullptr;
  PFNEGLBINDAPIPROC bind_api = nullptr;
  PFNEGLCREATECONTEXTPROC create_context = nullptr;
  PFNEGLDESTROYCONTEXTPROC destroy_context = nullptr;
  PFNEGLMAKECURRENTPROC make_current = nullptr;
  PFNEGLRELEASETHREADPROC release_thread = nullptr;

  bool load(void* library) {
    get_proc_address = symbol<PFNEGLGETPROCADDRESSPROC>(library, "eglGetProcAddress");
    // Core only since EGL 1.5: an older library gives null here, and load() then fails.
    get_platform_display = symbol<PFNEGLGETPLATFORMDISPLAYPROC>(library, "eglGetPlatformDisplay");
    initialize = symbol<PFNEGLINITIALIZEPROC>(library, "eglInitialize");
    terminate = symbol<PFNEGLTERMINATEPROC>(library, "eglTerminate");
    bind_api = symbol<PFNEGLBINDAPIPROC>(library, "eglBindAPI");
    create_context = symbol<PFNEGLCREATECONTEXTPROC>(library, "eglCreateContext");
    destroy_context = symbol<PFNEGLDESTROYCONTEXTPROC>(library, "eglDestroyContext");
    make_current = symbol<PFNEGLMAKECURRENTPROC>(library, "eglMakeCurrent");
    release_thread = symbol<PFNEGLRELEASETHREADPROC>(library, "eglReleaseThread");
    // One missing entry point fails the whole load, because the callers use the pointers without
    // checking them.
    return get_proc_address && get_platform_display && initialize && terminate && bind_api &&
           create_context && destroy_context && make_current && release_thread;
  }
};

// Needs a loaded `egl` and an initialized `display`. The API it binds stays bound to the thread
// until the caller's release_thread().
std::optional<std::string> renderer_of(const Egl& egl, EGLDisplay display) {
  // Surfaceless contexts need no config (EGL_KHR_no_config_context and
  // EGL_KHR_surfaceless_context, both part of every Mesa that has the
  // surfaceless platform).
  if (!egl.bind_api(EGL_OPENGL_ES_API)) return std::nullopt;
  const EGLint attributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
  EGLContext context = egl.create_context(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
  if (context == EGL_NO_CONTEXT) return std::nullopt;
  std::optional<std::string> renderer;
  // glGetString answers only while a context is current on this thread.
  if (egl.make_current(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
    using GetString = const unsigned char* (*)(unsigned);
    auto get_string = reinterpret_cast<GetString>(egl.get_proc_address("glGetString"));
    if (get_string) {
      if (const unsigned char* text = get_string(gl_renderer_name)) {
        // Copied now: the text belongs to GL and need not outlive the context.
        renderer = reinterpret_cast<const char*>(text);
      }
    }
    // Unbound first, since EGL puts off destroying a context that is still current.
    egl.make_current(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  }
  egl.destroy_context(display, context);
  return renderer;
}

// The variable that keeps the loaded GTK from starting GL, by its version.
std::optional<VariableDefault> gdk_gl_switch() {
  // Callable before gtk_init: the version is the loaded library's.
  if (gtk_get_major_version() != 4) return std::nullopt;
  // GTK 4.16 moved the switch from the debug flags to a variable of its own.
  if (gtk_get_minor_version() >= 16) return VariableDefault{"GDK_DISABLE", "gl"};
  return VariableDefault{"GDK_DEBUG", "gl-disable"};
}

}  // namespace

std::vector<std::string> render_node_drivers() {
  std::vector<std::string> drivers;
  glob_t found{};
  if (glob("/dev/dri/renderD*", GLOB_NOSORT, nullptr, &found) == 0) {
    for (std::size_t i = 0; i < found.gl_pathc; ++i) {
      const std::filesystem::path node(found.gl_pathv[i]);
      std::error_code error;
      // The link's last component is the driver: for renderD128, a target ending in "drivers/i915"
      // gives "i915".
      const auto driver = std::filesystem::read_symlink(
          "/sys/class/drm" / node.filename() / "device/driver", error);
      // An unreadable link still adds an entry, so the size of the result equals the number of
      // nodes.
      drivers.push_back(error ? std::string() : driver.filename().string());
    }
  }
  globfree(&found);
  return drivers;
}

std::optional<std::string> read_gl_renderer() {
  // Left loaded: GTK loads the same library moments later, and Mesa's EGL
  // does not support being unloaded.
  void* library = dlopen("libEGL.so.1", RTLD_NOW | RTLD_LOCAL);
  if (!library) return std::nullopt;
  Egl egl;
  if (!egl.load(library)) return std::nullopt;
  EGLDisplay display =
      egl.get_platform_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY) return std::nullopt;
  std::optional<std::string> renderer;
  if (egl.initialize(display, nullptr, nullptr)) {
    renderer = renderer_of(egl, display);
    // Reached only after a successful initialize, and after renderer_of() has destroyed its
    // context.
    egl.terminate(display);
  }
  egl.release_thread();
  return renderer;
}

RendererFacts probe_renderer_facts() {
  RendererFacts facts;
  facts.toolkit_gl_off = gdk_gl_switch();
  const std::vector<std::string> drivers = render_node_drivers();
  facts.render_nodes = static_cast<int>(drivers.size());
  // Otherwise gl_renderer stays as RendererFacts initializes it, and libEGL is not loaded.
  if (needs_gl_renderer(drivers)) facts.gl_renderer = read_gl_renderer();
  for (char** entry = environ; *entry != nullptr; ++entry) facts.environment.emplace_back(*entry);
  return facts;
}

RendererChoice apply_renderer_defaults() {
  RendererChoice choice = choose_renderer(probe_renderer_facts());
  std::vector<std::string> own;
  for (const VariableDefault& d : choice.defaults) {
    const std::string name(d.name);
    const std::string value(d.value);
    // The final 0 means no overwriting: a value the user exported wins over the default.
    setenv(name.c_str(), value.c_str(), 0);
    own.push_back(name);
  }
  // For this program and WebKit's helpers only, not for what it opens.
  support::mark_own_variables(std::move(own));
  return choice;
}

}  // namespace shell::gtk
