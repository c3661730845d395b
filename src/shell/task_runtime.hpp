// The asynchronous runtime on which page commands run: a fixed set of
// worker threads taking tasks in the order they were posted. Commands never
// run on the main thread, so a slow one cannot stall the window.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace shell {

class TaskRuntime {
 public:
  explicit TaskRuntime(std::size_t workers = 2);
  // Lets the tasks already posted run, then joins the workers. When the last
  // owner lets go from inside a task, that worker is detached instead and
  // ends by itself once the queue is empty.
  ~TaskRuntime();
  TaskRuntime(const TaskRuntime&) = delete;
  TaskRuntime& operator=(const TaskRuntime&) = delete;

  void post(std::function<void()> task);

 private:
  struct Queue;
  std::shared_ptr<Queue> queue_;
  std::vector<std::thread> workers_;
};

}  // namespace shell
