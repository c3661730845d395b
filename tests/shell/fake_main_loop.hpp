// A main loop for tests: tasks posted from any thread wait in order until
// the test's own thread runs them, so a test sees exactly what was left to
// the main thread and what ran there.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "shell/session/document_session.hpp"

namespace testing_support {

class FakeMainLoop {
 public:
  // The thread that constructs the loop is its main thread.
  FakeMainLoop() : main_(std::this_thread::get_id()) {}

  shell::PostToMain poster() {
    return [this](std::function<void()> task) {
      std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
    };
  }

  // Runs what is queued, and what those tasks queue, on the calling
  // thread; returns how many ran.
  std::size_t run() {
    std::size_t ran = 0;
    for (;;) {
      std::function<void()> task;
      {
        std::lock_guard lock(mutex_);
        if (tasks_.empty()) return ran;
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
      task = nullptr;  // let go of what it held here, on this thread
      ++ran;
    }
  }

  std::size_t pending() {
    std::lock_guard lock(mutex_);
    return tasks_.size();
  }

  bool on_main_thread() const { return std::this_thread::get_id() == main_; }

 private:
  std::thread::id main_;
  std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
};

}  // namespace testing_support
