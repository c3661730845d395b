#include "shell/cocoa/child_reaper.hpp"

#include <sys/wait.h>

#include <cerrno>
#include <thread>
#include <utility>

#include "shell/cocoa/main_thread.hpp"

namespace shell::cocoa {

void CocoaChildReaper::watch(pid_t pid, std::function<void(int wait_status)> on_exit) {
  std::thread([pid, on_exit = std::move(on_exit)]() mutable {
    int status = 0;
    pid_t reaped = -1;
    do {
      reaped = waitpid(pid, &status, 0);
    } while (reaped < 0 && errno == EINTR);
    if (reaped < 0) return;  // not our child, or already reaped
    post_to_main([on_exit = std::move(on_exit), status] {
      if (on_exit) on_exit(status);
    });
  }).detach();
}

}  // namespace shell::cocoa
