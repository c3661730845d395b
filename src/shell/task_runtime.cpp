/*
 * Worker threads wait on one mutex-guarded deque, which post fills at the back and work empties
 * from the front. The destructor sets stopping and wakes them all, but a worker leaves its loop
 * only once the deque is empty too, so queued tasks still run.
 */
#include "shell/task_runtime.hpp"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "support/thread_name.hpp"

namespace shell {

// Shared with the workers, so that a detached worker never touches a
// runtime that is gone.
struct TaskRuntime::Queue {
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<std::function<void()>> tasks;
  bool stopping = false;

  void work() {
    for (;;) {
      std::function<void()> task;
      {
        std::unique_lock lock(mutex);
        ready.wait(lock, [this] { return stopping || !tasks.empty(); });
        if (tasks.empty()) return;  // stopping, and nothing left to run
        task = std::move(tasks.front());
        tasks.pop_front();
      }
      // Run with the lock released, so that a task may itself call post and the other workers can
      // take tasks meanwhile.
      task();
    }
  }
};

TaskRuntime::TaskRuntime(std::size_t workers) : queue_(std::make_shared<Queue>()) {
  workers_.reserve(workers);
  for (std::size_t i = 0; i < workers; ++i) {
    workers_.emplace_back([queue = queue_] {
      support::name_this_thread("page-commands");
      queue->work();
    });
  }
}

TaskRuntime::~TaskRuntime() {
  {
    std::lock_guard lock(queue_->mutex);
    queue_->stopping = true;
  }
  queue_->ready.notify_all();
  for (auto& worker : workers_) {
    // A thread cannot join itself, and destroying a std::thread that is still joinable ends the
    // process, so this worker is detached.
    if (worker.get_id() == std::this_thread::get_id()) {
      worker.detach();
    } else {
      worker.join();
    }
  }
}

void TaskRuntime::post(std::function<void()> task) {
  {
    std::lock_guard lock(queue_->mutex);
    queue_->tasks.push_back(std::move(task));
  }
  queue_->ready.notify_one();
}

}  // namespace shell
