#pragma once

#include <gtk/gtk.h>

namespace shell::gtk {

// Before the first web view: on a Wayland compositor that cannot take
// DMA-BUF buffers, tells WebKit to hand its frames over in shared memory.
void choose_web_frame_transport(GdkDisplay* display);

}  // namespace shell::gtk
