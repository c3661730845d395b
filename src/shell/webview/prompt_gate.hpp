// When a page's request may put a dialog in front of the user: printing, a
// camera or microphone question. A dialog blocks the user (printing blocks
// the page too) while it is up, so a page that asks again as soon as the
// user closes it would hold the user in it for ever. One dialog at a time;
// a person who refused waits a moment before the page may ask again; a page
// that asks sooner is answered no without asking, for longer each time it
// keeps asking.
#pragma once

#include <chrono>
#include <optional>

namespace shell {

class PromptGate {
 public:
  using Clock = std::chrono::steady_clock;

  // After the first refusal; doubled at each further one in a row.
  static constexpr std::chrono::seconds first_quiet{3};
  static constexpr std::chrono::seconds longest_quiet{std::chrono::minutes(5)};
  // Refusals further apart than this are no longer "in a row".
  static constexpr std::chrono::seconds streak_memory{std::chrono::minutes(10)};

  // True when the dialog may open now; it then counts as open until
  // dialog_closed. False while a dialog is open, and while the quiet time
  // after a refusal lasts: the request is then answered no.
  bool admit(Clock::time_point now);

  // The dialog opened by the last admit has closed; `accepted` when the user
  // said yes (printed, allowed). A yes ends the streak; a refusal (or a
  // dialog closed without an answer) starts or extends a quiet time.
  void dialog_closed(Clock::time_point now, bool accepted);

  bool dialog_open() const { return dialog_open_; }

 private:
  bool dialog_open_ = false;
  int refusals_in_a_row_ = 0;
  std::optional<Clock::time_point> last_refusal_;
  Clock::time_point quiet_until_{};
};

}  // namespace shell
