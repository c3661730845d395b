// The waits for the user's answer to notifications with buttons, on a
// centre that reports clicks but not dismissals: a notification that leaves
// the centre's delivered list has been dismissed; one that is never
// delivered is given up after a while. The clock and the delivered list
// are passed in, so the rule runs without a notification centre.
// Main thread only.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/notification/notification_buttons.hpp"
#include "shell/notification/notification_center.hpp"

namespace shell {

class NotificationWaits {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  // Whether the centre still lists the notification as delivered.
  using ListedQuery = std::function<bool(std::string_view identifier)>;

  // How often the backend calls check().
  static constexpr std::chrono::milliseconds check_interval{500};
  // A notification not delivered this long after hand-over is given up.
  static constexpr std::chrono::seconds delivery_window{2};
  // Waits at once; a page that floods buttons ends the oldest wait (no
  // answer) rather than growing the table without end.
  static constexpr std::size_t max_waits = 256;

  NotificationWaits(Clock clock, ListedQuery listed);

  // Starts a wait; the hand-over time is now.
  void begin(std::string identifier, std::vector<NotificationButton> buttons,
             OutcomeCallback on_outcome);
  void delivered(std::string_view identifier);
  // The user clicked the notification or one of its buttons. Returns false
  // for a notification that nothing waits for.
  bool activated(std::string_view identifier, const Activation& activation);
  // Ends the waits whose notification left the delivered list, and those
  // never delivered within the window.
  void check();
  // Ends every wait without an answer.
  void abandon_all();

  std::size_t size() const { return waits_.size(); }

 private:
  struct Wait {
    std::string identifier;
    std::vector<NotificationButton> buttons;
    OutcomeCallback on_outcome;
    std::chrono::steady_clock::time_point handed_over;
    bool delivered = false;
  };
  struct Ended {
    OutcomeCallback on_outcome;
    NotificationOutcome outcome;
  };
  // Callbacks run after the table is consistent, so that one may start a
  // new wait.
  static void report(std::vector<Ended> ended);

  Clock clock_;
  ListedQuery listed_;
  std::vector<Wait> waits_;  // in hand-over order
};

// The identity the notification centre files this process's notifications
// under: the bundle identifier when Launch Services knows an application
// with it, else Terminal's, which every Mac has.
inline constexpr std::string_view fallback_notification_identity = "com.apple.Terminal";
std::string notification_identity(std::string_view bundle_identifier,
                                  bool known_to_launch_services);

}  // namespace shell
