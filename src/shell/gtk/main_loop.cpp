/*
 * Queues a task from any thread onto the default main context at default priority; it runs once,
 * never inside post_to_main, and is then freed.
 */
#include "shell/gtk/main_loop.hpp"

#include <glib.h>

#include <functional>
#include <utility>

namespace shell::gtk {

namespace {

gboolean run_once(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}

void free_task(gpointer data) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

void post_to_main(std::function<void()> task) {
  g_idle_add_full(G_PRIORITY_DEFAULT, &run_once, new std::function<void()>(std::move(task)),
                  &free_task);
}

}  // namespace shell::gtk
