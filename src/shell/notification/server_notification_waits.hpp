// The waits for the user's answer on a notification server that reports
// both what the user did and every close, naming each notification by the
// number it gave it (the desktop notification protocol's model), and the
// plain notifications whose body can still be clicked to bring the window
// forward. Which action key means what, and what an answer or a close ends,
// is decided here so that the bus adapter only decodes messages. Main
// thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/notification/notification_center.hpp"
#include "shell/notification/notification_waits.hpp"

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
  // Waits at once, as on the other desktop: a page that floods buttons ends
  // the oldest wait without an answer rather than growing the table.
  static constexpr std::size_t max_waits = NotificationWaits::max_waits;
  // Plain notifications still clickable. Nothing but the window coming
  // forward hangs on them, so only the newest few are worth holding; a
  // click on a forgotten one does nothing.
  static constexpr std::size_t max_plain = 64;

  // The user's answer, taken out of the table. The caller does what an
  // answer asks of the desktop first, then reports.
  struct Answer {
    NotificationOutcome outcome;
    OutcomeCallback on_outcome;    // empty for a plain notification
    std::string activation_token;  // the latest sent for it; may be empty

    void report();
  };

  // The server took a notification and named it `id`. A number it names a
  // second time ends the earlier notification's wait as closed.
  void shown(Id id, std::vector<NotificationButton> buttons, OutcomeCallback on_outcome);
  // The server took a notification that nobody waits for but whose body was
  // offered as clickable.
  void shown_plain(Id id);
  // Sent just before an answer; kept per notification, the latest only.
  void activation_token(Id id, std::string_view token);
  // None for a notification this table does not hold, or a key it never
  // offered; the wait then goes on. A plain notification answers only to a
  // click on its body, and reports nothing.
  std::optional<Answer> answered(Id id, std::string_view action_key);
  // The server closed the notification: its wait ends as closed, a plain
  // one is forgotten.
  void closed(Id id);
  // The server went away: every wait ends as closed, every plain one is
  // forgotten.
  void end_all();

  std::size_t size() const { return waits_.size(); }
  std::size_t plain_size() const { return plain_.size(); }

 private:
  struct Wait {
    std::vector<NotificationButton> buttons;
    OutcomeCallback on_outcome;
    std::string activation_token;
    std::uint64_t order = 0;
  };
  struct Plain {
    std::string activation_token;
    std::uint64_t order = 0;
  };

  // Takes `id` out of both tables; the callback of a wait it ended.
  OutcomeCallback forget(Id id);

  std::map<Id, Wait> waits_;
  std::map<Id, Plain> plain_;
  // Entry order: server numbers may wrap or come from a new server, so
  // they say nothing about which entry is oldest.
  std::uint64_t next_order_ = 0;
};

}  // namespace shell
