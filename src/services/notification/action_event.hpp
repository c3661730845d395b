// What a notification carries towards the user's answer, and the event that
// answer becomes for the page.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <nlohmann/json_fwd.hpp>

#include "services/notification/action_types.hpp"
#include "services/notification/listeners.hpp"
#include "services/notification/notification_options.hpp"
#include "shell/notification_center.hpp"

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

// {"actionId", "inputValue": null, "notification": all 23 option keys}.
nlohmann::json action_performed_event(const std::string& action_id,
                                      const NotificationOptions& options);

// Sends `event` to every listener of "actionPerformed", in registration
// order, as the list stands now.
void deliver_action_event(const ListenerList& listeners, const nlohmann::json& event);

}  // namespace services::notification
