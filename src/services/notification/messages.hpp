// The notification service's own texts as pages read them. The refusal
// and argument-error frames around them are the bridge's (bridge/messages.hpp).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace services::notification::messages {

// The event that reports a click or a picked action, and its "actionId" for
// a click on the notification itself.
inline constexpr std::string_view action_performed_event = "actionPerformed";
inline constexpr std::string_view tap_action_id = "tap";

// What `request_permission` answers: the page is never asked.
inline constexpr std::string_view permission_granted = "granted";

// Expected-type names after "invalid type: <found>, expected ".
inline constexpr std::string_view expected_date_time = "an ISO 8601 date-time with offset";

// "unknown variant `x`, expected one of `at`, `interval`, `every`"
inline std::string unknown_variant(std::string_view found, std::string_view one_of) {
  return "unknown variant `" + std::string(found) + "`, expected one of " + std::string(one_of);
}
inline constexpr std::string_view schedule_kinds = "`at`, `interval`, `every`";
inline constexpr std::string_view schedule_units =
    "`year`, `month`, `twoWeeks`, `week`, `day`, `hour`, `minute`, `second`";
// A schedule object must name exactly one kind.
inline constexpr std::string_view schedule_not_single =
    "invalid value: map, expected map with a single key";
// "invalid value: string \"tomorrow\", expected an ISO 8601 date-time with offset"
inline std::string invalid_value(std::string_view found, std::string_view expected) {
  return "invalid value: " + std::string(found) + ", expected " + std::string(expected);
}

// Explanations of the argument errors past the bounds on what a page may
// keep in the service (after "invalid args `types` for command
// `register_action_types`: " and the like).
inline std::string too_many_action_types(std::size_t most) {
  return "a page may register at most " + std::to_string(most) + " action types";
}
inline std::string action_type_id_too_long(std::size_t most) {
  return "an action type id may be at most " + std::to_string(most) + " bytes long";
}
inline std::string action_id_too_long(std::size_t most) {
  return "an action id may be at most " + std::to_string(most) + " bytes long";
}
inline std::string too_many_listeners(std::size_t most) {
  return "a page may register at most " + std::to_string(most) + " listeners";
}
inline std::string event_name_too_long(std::size_t most) {
  return "an event name may be at most " + std::to_string(most) + " bytes long";
}

}  // namespace services::notification::messages
