/*
 * Admits one print dialog at a time and, after a dismissal, sets a deadline before which admit
 * refuses.
 */
#include "shell/webview/print_gate.hpp"

#include <algorithm>

namespace shell {

bool PrintGate::admit(Clock::time_point now) {
  if (dialog_open_ || now < quiet_until_) return false;
  dialog_open_ = true;
  return true;
}

void PrintGate::dialog_closed(Clock::time_point now, bool printed) {
  dialog_open_ = false;
  if (printed) {
    dismissals_in_a_row_ = 0;
    last_dismissal_.reset();
    return;
  }
  if (last_dismissal_ && now - *last_dismissal_ > streak_memory) dismissals_in_a_row_ = 0;
  last_dismissal_ = now;
  // Capped before shifting, so that a long streak cannot overflow.
  const int doublings = std::min(dismissals_in_a_row_, 16);
  ++dismissals_in_a_row_;
  // Dismissals in a row give 3, 6, 12, 24, 48, 96 and 192 seconds, then 300, since 3 * 128 = 384
  // exceeds the limit.
  const Clock::duration quiet =
      std::min<Clock::duration>(first_quiet * (1LL << doublings), longest_quiet);
  quiet_until_ = now + quiet;
}

}  // namespace shell
