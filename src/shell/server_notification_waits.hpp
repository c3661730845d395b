// The waits for the user's answer on a notification server that reports
// both what the user did and every close, naming each notification by the
// number it gave it (the desktop notification protocol's model). Which
// action key means what, and what an answer or a close ends, is decided here
// so that the bus adapter only decodes messages. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/notification_center.hpp"

namespace shell {

// The action key of a click on the notification's body.
inline constexpr std::string_view body_action_key = "default";

// The action key of the button at `index`. Keys are positions, not the
// page's ids: an id could be "default" or repeat another's.
std::string button_key(std::size_t index);
// The button a key names, if any.
std::optional<std::size_t> button_index(std::string_view key, std::size_t button_count);

class ServerNotificationWaits {
 public:
  using Id = std::uint32_t;

  // Activation tokens are short; a longer one is no token and is not kept.
  static constexpr std::size_t max_activation_token_bytes = 1024;

  // The user's answer, taken out of the table. The caller does what an
  // answer asks of the desktop first, then reports.
  struct Answer {
    NotificationOutcome outcome;
    OutcomeCallback on_outcome;
    std::string activation_token;  // the latest sent for it; may be empty

    void report();
  };

  // The server took a notification and named it `id`. A number it names a
  // second time ends the earlier notification's wait as closed.
  void shown(Id id, std::vector<NotificationButton> buttons, OutcomeCallback on_outcome);
  // Sent just before an answer; kept per notification, the latest only.
  void activation_token(Id id, std::string_view token);
  // None for a notification nothing waits for, or a key this table never
  // offered; the wait then goes on.
  std::optional<Answer> answered(Id id, std::string_view action_key);
  // The server closed the notification: its wait ends as closed.
  void closed(Id id);
  // The server went away: every wait ends as closed.
  void end_all();

  std::size_t size() const { return waits_.size(); }

 private:
  struct Wait {
    std::vector<NotificationButton> buttons;
    OutcomeCallback on_outcome;
    std::string activation_token;
  };

  std::map<Id, Wait> waits_;
};

}  // namespace shell
