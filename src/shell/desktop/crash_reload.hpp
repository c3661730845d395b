// When a web process that died is replaced by loading the page again. A page
// that kills its process as it loads would otherwise reload in a loop that
// burns the processor; giving up instead leaves the window blank for the rest
// of the run. So the page comes back after each death, later each time while
// the deaths go on.
#pragma once

#include <chrono>
#include <optional>

namespace shell::desktop {

class CrashReloadRule {
 public:
  using Clock = std::chrono::steady_clock;

  // The first death after a calm time reloads at once; each further death in
  // a row waits twice as long as the one before, starting here ...
  static constexpr std::chrono::seconds first_wait{5};
  // ... and never longer than this.
  static constexpr std::chrono::seconds longest_wait{std::chrono::minutes(5)};
  // A page that has run this long since it was due back ends the row.
  static constexpr std::chrono::seconds calm{60};

  // Called at each death of the web process: how long to wait before loading
  // the page again (zero: at once).
  Clock::duration wait_after_crash(Clock::time_point now);

 private:
  int deaths_in_a_row_ = 0;
  // When the page was due to be loaded again after the last death.
  std::optional<Clock::time_point> due_back_;
};

}  // namespace shell::desktop
