// The desktop's notification centre as the services see it: show a
// notification, and learn once what the user did with it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace shell {

// One button of a notification: what it shows and what it reports.
struct NotificationButton {
  std::string id;
  std::string label;
};

// What the centre shows. Texts come from pages and may be anything, so the
// centre makes them safe for its own transport and renderer.
struct DesktopNotification {
  std::string title;
  std::string body;
  // A sound name; "NSUserNotificationDefaultSoundName" means the desktop's
  // default notification sound. None: silent.
  std::optional<std::string> sound;
  std::vector<NotificationButton> buttons;
};

// How the wait for the user's answer ended.
struct NotificationOutcome {
  enum class Kind {
    tapped,  // the notification's body was clicked
    action,  // a button was picked: `action_id` is its id
    closed,  // closed, dismissed or expired without an answer
    none,    // never delivered, or the centre gave up waiting
  };
  Kind kind = Kind::none;
  std::string action_id;
};

using OutcomeCallback = std::function<void(NotificationOutcome)>;

class NotificationCenter {
 public:
  virtual ~NotificationCenter() = default;

  // Hands `notification` over and returns at once; never blocks. Without
  // `on_outcome` the notification is shown plainly: no buttons, nothing is
  // reported (a click on it may still bring the window forward). With it, the body and the buttons
  // are offered and `on_outcome` is called exactly once when the wait ends: on the thread that runs
  // the event loop, or at once by a centre that cannot show anything. May be called from any
  // thread.
  virtual void show(DesktopNotification notification, OutcomeCallback on_outcome) = 0;
};

// A centre for platforms (and test backends) without one: shows nothing and
// reports every wait as ended without an answer.
class SilentNotificationCenter final : public NotificationCenter {
 public:
  void show(DesktopNotification /*notification*/, OutcomeCallback on_outcome) override {
    if (on_outcome) on_outcome(NotificationOutcome{});
  }
};

}  // namespace shell
