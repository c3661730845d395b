// What a notification carries towards the user's answer, and the event that
// answer becomes for the page.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <nlohmann/json_fwd.hpp>

#include "services/notification/action_types.hpp"
#include "services/notification/listeners.hpp"
#include "services/notification/notification_options.hpp"
#include "shell/notification/notification_center.hpp"

namespace services::notification {

// Is the user's answer wanted? Only when some page listens for it.
bool response_wanted(const ListenerList& listeners);

// Which buttons does the notification carry? Those of the action type it
// names, in order, and only when the answer is wanted: otherwise the type
// is not even looked up.
std::vector<shell::NotificationButton> buttons_for(bool wanted, const NotificationOptions& options,
                                                   const ActionTypeRegistry& types);

// The "actionId" that an outcome reports; none for an outcome that reports
// nothing (closed, expired, never delivered).
std::optional<std::string> reported_action(const shell::NotificationOutcome& outcome);

// The event's copy of the notification, which a wait holds until the user
// answers: the record of all 23 keys as received when its JSON text is at
// most `max_event_record_bytes`, as it nearly always is. A larger one keeps
// its texts cut (the body to what the notification showed, every other to
// `max_event_text_bytes`), its lists empty and no "extra" or "schedule", so
// that no wait holds more than a few tens of KiB whatever the page sent.
inline constexpr std::size_t max_event_record_bytes = std::size_t{64} * 1024;
inline constexpr std::size_t max_event_text_bytes = 1024;
nlohmann::json event_record(const NotificationOptions& options);

// {"actionId", "inputValue": null, "notification": the event record}.
nlohmann::json action_performed_event(const std::string& action_id, nlohmann::json record);

// Sends `event` to every listener of "actionPerformed", in registration
// order, as the list stands now.
void deliver_action_event(const ListenerList& listeners, const nlohmann::json& event);

}  // namespace services::notification
