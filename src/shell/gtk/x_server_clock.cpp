#include "shell/gtk/x_server_clock.hpp"

#include <xcb/xcb.h>
#include <xcb/xproto.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

namespace shell::gtk {

namespace {

// One reading, shared by the thread that asks the server, the time limit
// and the main thread; `then` and `done` are touched on the main thread only.
struct Reading {
  std::function<void(guint32)> then;
  bool done = false;
  guint limit = 0;

  void finish(guint32 time) {
    if (done) return;
    done = true;
    if (limit != 0) g_source_remove(std::exchange(limit, 0U));
    std::exchange(then, nullptr)(time);
  }
};

using Held = std::shared_ptr<Reading>;

// Whether a thread is waiting on the server now. A server that never answers
// keeps that thread for as long as it is stopped; it is the only one.
std::atomic<bool> asking{false};

struct Answer {
  Held reading;
  guint32 time = GDK_CURRENT_TIME;
};

// The server's clock as every X event carries it: a change of a property on
// a window of our own, whose notification carries the server's time. A
// connection of its own keeps the event away from GDK's queue; XCB reports
// a lost server as a value where Xlib would end the process.
std::optional<std::uint32_t> ask_server(const std::string& display_name) {
  xcb_connection_t* connection = xcb_connect(display_name.c_str(), nullptr);
  std::optional<std::uint32_t> time;
  if (xcb_connection_has_error(connection) == 0) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    constexpr std::string_view name = "_VELTRANO_SERVER_TIME";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, name.size(), name.data()), nullptr);
    if (screen != nullptr && atom != nullptr) {
      const xcb_window_t window = xcb_generate_id(connection);
      const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
      // Never mapped; input-only, so it has no pixels.
      xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                        XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                        &events);
      // Appending nothing still changes the property, and the server reports it.
      xcb_change_property(connection, XCB_PROP_MODE_APPEND, window, atom->atom, XCB_ATOM_STRING, 8,
                          0, nullptr);
      xcb_flush(connection);
      while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
        const bool notified = (event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY;
        if (notified) time = reinterpret_cast<xcb_property_notify_event_t*>(event)->time;
        std::free(event);
        if (notified) break;
      }
    }
    std::free(atom);
  }
  xcb_disconnect(connection);
  return time;
}

gboolean deliver(gpointer data) {
  std::unique_ptr<Answer> answer(static_cast<Answer*>(data));
  answer->reading->finish(answer->time);
  return G_SOURCE_REMOVE;
}

gboolean give_up(gpointer data) {
  Reading& reading = **static_cast<Held*>(data);
  reading.limit = 0;  // this source ends as it returns
  reading.finish(GDK_CURRENT_TIME);
  return G_SOURCE_REMOVE;
}

}  // namespace

void read_x_server_time(const std::string& display_name, std::function<void(guint32)> then) {
  if (asking.exchange(true)) {
    then(GDK_CURRENT_TIME);
    return;
  }
  auto reading = std::make_shared<Reading>();
  reading->then = std::move(then);
  reading->limit =
      g_timeout_add_full(G_PRIORITY_DEFAULT, x_server_time_bound_ms, &give_up, new Held(reading),
                         [](gpointer data) { delete static_cast<Held*>(data); });
  try {
    std::thread([display_name, reading]() mutable {
      const auto time = ask_server(display_name);
      // The answer goes to the main thread, which may have given up on it.
      auto* answer = new Answer{std::move(reading), time.value_or(GDK_CURRENT_TIME)};
      asking = false;
      g_idle_add_full(G_PRIORITY_DEFAULT, &deliver, answer, nullptr);
    }).detach();
  } catch (const std::system_error&) {
    // No thread to be had: the time limit answers without the server.
    asking = false;
  }
}

}  // namespace shell::gtk
