// Keeps a line that any frame can trigger (a wrong bridge key) from flooding
// standard error: a few lines a second pass, the rest are counted, and the
// count is written as one line when the next second begins.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace bridge {

class LineLimiter {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  using Write = std::function<void(std::string_view line)>;

  static constexpr std::size_t default_lines_per_second = 3;

  LineLimiter(Write write, std::size_t lines_per_second = default_lines_per_second,
              Clock clock = &std::chrono::steady_clock::now);

  // Writes `line` or counts it as left out. Safe from any thread.
  void report(std::string_view line);

 private:
  Write write_;
  std::size_t lines_per_second_;
  Clock clock_;
  std::mutex mutex_;
  std::chrono::steady_clock::time_point window_start_{};
  bool started_ = false;
  std::size_t written_in_window_ = 0;
  std::uint64_t left_out_ = 0;
};

}  // namespace bridge
