#include "bridge/line_limiter.hpp"

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string_view>
#include <utility>

#include "bridge/messages.hpp"

namespace bridge {

LineLimiter::LineLimiter(Write write, std::size_t lines_per_second, Clock clock)
    : write_(std::move(write)), lines_per_second_(lines_per_second), clock_(std::move(clock)) {}

void LineLimiter::report(std::string_view line) {
  const auto now = clock_();
  std::lock_guard lock(mutex_);
  if (!started_ || now - window_start_ >= std::chrono::seconds(1)) {
    // The count of a flood that has ended is told by the first line after
    // it: a timer of its own would outlive the frames that caused it.
    if (left_out_ > 0) write_(messages::lines_left_out(left_out_));
    started_ = true;
    window_start_ = now;
    written_in_window_ = 0;
    left_out_ = 0;
  }
  if (written_in_window_ < lines_per_second_) {
    ++written_in_window_;
    write_(line);
  } else {
    ++left_out_;
  }
}

}  // namespace bridge
