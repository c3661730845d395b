// When a page's request to print may open the print dialog. Printing blocks
// the page while its dialog is up, so a page that asks again as soon as the
// user closes the dialog would hold the user in it for ever. A person who
// dismissed the dialog waits a moment before asking again; a page that asks
// sooner is ignored, for longer each time it keeps asking.
#pragma once

#include <chrono>
#include <optional>

namespace shell {

class PrintGate {
 public:
  using Clock = std::chrono::steady_clock;

  // After the first dismissal; doubled at each further one in a row.
  static constexpr std::chrono::seconds first_quiet{3};
  static constexpr std::chrono::seconds longest_quiet{std::chrono::minutes(5)};
  // Dismissals further apart than this are no longer "in a row".
  static constexpr std::chrono::seconds streak_memory{std::chrono::minutes(10)};

  // True when the dialog may open now; it then counts as open until
  // dialog_closed. False while a dialog is open, and while the quiet time
  // after a dismissal lasts: the request is then dropped.
  bool admit(Clock::time_point now);

  // The dialog opened by the last admit has closed; `printed` when the user
  // chose to print. A print ends the streak; a dismissal starts or extends
  // a quiet time.
  void dialog_closed(Clock::time_point now, bool printed);

  bool dialog_open() const { return dialog_open_; }

 private:
  bool dialog_open_ = false;
  int dismissals_in_a_row_ = 0;
  std::optional<Clock::time_point> last_dismissal_;
  Clock::time_point quiet_until_{};
};

}  // namespace shell
