// Collects the opener's children without blocking the main thread: each
// is waited for on a thread of its own and reported on the main thread.
#pragma once

#include "shell/child_reaper.hpp"

namespace shell::cocoa {

class CocoaChildReaper final : public ChildReaper {
 public:
  void watch(pid_t pid, std::function<void(int wait_status)> on_exit) override;
};

}  // namespace shell::cocoa
