// Collecting child processes without blocking the thread that started them.
#pragma once

#include <sys/types.h>

#include <functional>

namespace shell {

class ChildReaper {
 public:
  virtual ~ChildReaper() = default;
  // Reaps `pid`, a child of this process, once it ends and then calls
  // `on_exit` with its raw wait status (decode with WIFEXITED & co.). The
  // caller must not wait for `pid` itself.
  virtual void watch(pid_t pid, std::function<void(int wait_status)> on_exit) = 0;
};

}  // namespace shell
