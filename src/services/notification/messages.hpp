// The notification service's own texts as pages read them. The refusal
// and argument-error frames around them are the bridge's (bridge/messages.hpp).
#pragma once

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

}  // namespace services::notification::messages
