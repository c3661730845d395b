// The X server's clock, read without ever making the main loop wait on the
// server: a server that has stopped answering (stopped, swapped out, hung)
// must not hang the window with it.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>

namespace shell::gtk {

// How long a caller waits for the server's answer before going on without it.
inline constexpr guint x_server_time_bound_ms = 200;

// Calls `then` once, on the main thread, with the X server's time now, or
// with GDK_CURRENT_TIME when the server on `display_name` cannot be reached
// or has not answered within `x_server_time_bound_ms`. Called on the main
// thread. At most one reading waits on the server at a time: while one is
// still waiting, later callers get GDK_CURRENT_TIME at once.
void read_x_server_time(const std::string& display_name, std::function<void(guint32)> then);

}  // namespace shell::gtk
