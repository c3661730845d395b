#include "shell/desktop/crash_reload.hpp"

#include <algorithm>

namespace shell::desktop {

CrashReloadRule::Clock::duration CrashReloadRule::wait_after_crash(Clock::time_point now) {
  if (due_back_ && now - *due_back_ >= calm) deaths_in_a_row_ = 0;
  Clock::duration wait = Clock::duration::zero();
  if (deaths_in_a_row_ > 0) {
    // Capped before shifting, so that a long row cannot overflow.
    const int doublings = std::min(deaths_in_a_row_ - 1, 16);
    wait = std::min<Clock::duration>(first_wait * (1LL << doublings), longest_wait);
  }
  ++deaths_in_a_row_;
  due_back_ = now + wait;
  return wait;
}

}  // namespace shell::desktop
