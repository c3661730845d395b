/*
 * Pairs each admitted dialog with a dialog_closed call, which frees the gate and, after a refusal,
 * sets the next quiet time.
 */
#include "shell/webview/prompt_gate.hpp"

#include <algorithm>

namespace shell {

bool PromptGate::admit(Clock::time_point now) {
  if (dialog_open_ || now < quiet_until_) return false;
  dialog_open_ = true;
  return true;
}

void PromptGate::dialog_closed(Clock::time_point now, bool accepted) {
  dialog_open_ = false;
  if (accepted) {
    refusals_in_a_row_ = 0;
    last_refusal_.reset();
    return;
  }
  // Reset before the count is read below, so a refusal after a longer gap earns 3 seconds again.
  if (last_refusal_ && now - *last_refusal_ > streak_memory) refusals_in_a_row_ = 0;
  last_refusal_ = now;
  // Capped before shifting, so that a long streak cannot overflow.
  const int doublings = std::min(refusals_in_a_row_, 16);
  ++refusals_in_a_row_;
  const Clock::duration quiet =
      std::min<Clock::duration>(first_quiet * (1LL << doublings), longest_quiet);
  quiet_until_ = now + quiet;
}

}  // namespace shell
