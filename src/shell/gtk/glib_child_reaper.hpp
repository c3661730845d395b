// Child processes reaped by the GLib main loop: the callback runs on the
// thread that runs the given main context (the default one: the main thread).
#pragma once

#include <glib.h>
#include <time.h>

#include <functional>

#include "shell/child_reaper.hpp"

namespace shell::gtk {

class GlibChildReaper final : public ChildReaper {
 public:
  // `context` null means the global default main context.
  explicit GlibChildReaper(GMainContext* context = nullptr);
  ~GlibChildReaper() override;
  GlibChildReaper(const GlibChildReaper&) = delete;
  GlibChildReaper& operator=(const GlibChildReaper&) = delete;

  void watch(pid_t pid, std::function<void(int wait_status)> on_exit) override;

 private:
  GMainContext* context_;
};

}  // namespace shell::gtk
