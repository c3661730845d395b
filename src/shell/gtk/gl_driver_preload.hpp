// Loading the GL driver on a thread of its own while the toolkit starts.
#pragma once

#include <thread>

namespace shell::gtk {

// Where the toolkit's GL is kept off, WebKit still starts GL in this process
// when it launches its first web process, on the main thread: on a machine
// that renders GL in software that loads and relocates the driver and LLVM,
// 100-300 ms in which the web process waits for this process. Started once
// the application knows it is the first instance, the same loading runs
// while the window's parts are made, and WebKit's own start finds the
// libraries in place.
class GlDriverPreload {
 public:
  GlDriverPreload() = default;
  GlDriverPreload(const GlDriverPreload&) = delete;
  GlDriverPreload& operator=(const GlDriverPreload&) = delete;
  // Joins: the C library's exit must not unload the driver under the thread.
  ~GlDriverPreload() { finish(); }

  void start();
  void finish() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::thread thread_;
};

}  // namespace shell::gtk
