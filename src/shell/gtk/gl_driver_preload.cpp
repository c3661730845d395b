#include "shell/gtk/gl_driver_preload.hpp"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <EGL/eglplatform.h>
#include <dlfcn.h>

#include <system_error>
#include <thread>

#include "support/thread_name.hpp"

namespace shell::gtk {

namespace {

void load_gl_driver() {
  support::name_this_thread("gl-preload");
  // Left loaded, like the renderer probe's: Mesa's EGL does not support
  // being unloaded, and WebKit loads the same library.
  void* library = dlopen("libEGL.so.1", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return;
  auto get_platform_display =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYPROC>(dlsym(library, "eglGetPlatformDisplay"));
  auto initialize = reinterpret_cast<PFNEGLINITIALIZEPROC>(dlsym(library, "eglInitialize"));
  auto release_thread =
      reinterpret_cast<PFNEGLRELEASETHREADPROC>(dlsym(library, "eglReleaseThread"));
  if (get_platform_display == nullptr || initialize == nullptr || release_thread == nullptr) {
    return;
  }
  // The surfaceless display loads the same driver as WebKit's display on
  // the window system. It is never terminated: the last display's
  // termination unloads the driver, which is what this thread is for.
  EGLDisplay display =
      get_platform_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display != EGL_NO_DISPLAY) initialize(display, nullptr, nullptr);
  release_thread();
}

}  // namespace

void GlDriverPreload::start() {
  if (thread_.joinable()) return;
  try {
    thread_ = std::thread(&load_gl_driver);
  } catch (const std::system_error&) {
    // No thread: WebKit loads the driver itself, as it would anyway.
  }
}

}  // namespace shell::gtk
