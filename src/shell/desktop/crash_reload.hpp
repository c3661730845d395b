// When a web process that died is replaced by reloading the page. A page
// that kills its process as it loads would otherwise reload for ever.
#pragma once

#include <chrono>
#include <optional>

namespace shell::desktop {

class CrashReloadRule {
 public:
  using Clock = std::chrono::steady_clock;
  // A death this soon after the one before is a repetition.
  static constexpr std::chrono::seconds repeat_window{60};

  // Called at each death of the web process; true when the page is to be
  // reloaded now: the first death, or one that comes more than
  // `repeat_window` after the death before it.
  bool reload_after_crash(Clock::time_point now);

 private:
  std::optional<Clock::time_point> last_crash_;
};

}  // namespace shell::desktop
