#include "shell/gtk/glib_child_reaper.hpp"

#include <time.h>

#include <functional>
#include <memory>
#include <utility>

namespace shell::gtk {
namespace {

using ExitCallback = std::function<void(int wait_status)>;

// GLib has already reaped the child when this runs; on Unix the status it
// passes is the raw one from waitpid().
void on_child_exited(GPid /*pid*/, gint wait_status, gpointer data) {
  auto* callback = static_cast<ExitCallback*>(data);
  if (*callback) (*callback)(wait_status);
}

void destroy_callback(gpointer data) { delete static_cast<ExitCallback*>(data); }

}  // namespace

GlibChildReaper::GlibChildReaper(GMainContext* context)
    : context_(context != nullptr ? g_main_context_ref(context) : nullptr) {}

GlibChildReaper::~GlibChildReaper() {
  // Watches already attached stay: each owns its callback and the child is
  // still reaped when it ends.
  g_clear_pointer(&context_, g_main_context_unref);
}

void GlibChildReaper::watch(pid_t pid, std::function<void(int wait_status)> on_exit) {
  g_autoptr(GSource) source = g_child_watch_source_new(pid);
  auto* callback = new ExitCallback(std::move(on_exit));
  // A child watch source calls a GChildWatchFunc through the generic slot.
  auto* function = reinterpret_cast<GSourceFunc>(reinterpret_cast<void (*)()>(&on_child_exited));
  g_source_set_callback(source, function, callback, destroy_callback);
  g_source_attach(source, context_);
}

}  // namespace shell::gtk
