#include "shell/desktop/crash_reload.hpp"

namespace shell::desktop {

bool CrashReloadRule::reload_after_crash(Clock::time_point now) {
  const bool repeated = last_crash_ && now - *last_crash_ <= repeat_window;
  last_crash_ = now;
  return !repeated;
}

}  // namespace shell::desktop
