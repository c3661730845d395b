// Reaps each child on a thread of its own: a real reaper that needs no main
// loop, so the asynchronous path runs in tests as it does in the application.
#pragma once

#include <sys/wait.h>

#include <atomic>
#include <cerrno>
#include <functional>
#include <thread>
#include <vector>

#include "shell/child_reaper.hpp"

namespace opener_test {

class ThreadReaper final : public shell::ChildReaper {
 public:
  void watch(pid_t pid, std::function<void(int)> on_exit) override {
    ++watched;
    threads_.emplace_back([pid, on_exit = std::move(on_exit)] {
      int wait_status = 0;
      while (waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
      }
      on_exit(wait_status);
    });
  }
  void join_all() { threads_.clear(); }
  std::atomic<int> watched = 0;

 private:
  std::vector<std::jthread> threads_;
};

}  // namespace opener_test
