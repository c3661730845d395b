#include "shell/gtk/wayland_frames.hpp"

#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/wayland/gdkwayland.h>
#endif

namespace shell::gtk {

void choose_web_frame_transport(GdkDisplay* display) {
#ifdef GDK_WINDOWING_WAYLAND
  // WebKit draws the page into DMA-BUF buffers whenever it can allocate
  // them, even where the compositor offers no linux-dmabuf global to show
  // them with: the page then stays blank (software-rendered sessions,
  // headless compositors). Its shared-memory path works everywhere. A value
  // the user set is left alone.
  if (display != nullptr && GDK_IS_WAYLAND_DISPLAY(display) &&
      !gdk_wayland_display_query_registry(display, "zwp_linux_dmabuf_v1")) {
    g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
  }
#else
  (void)display;
#endif
}

}  // namespace shell::gtk
