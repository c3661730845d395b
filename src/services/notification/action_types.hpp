// Action types: named sets of actions that a page registers once and that
// its notifications then name by "actionTypeId" to carry them as buttons.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <nlohmann/json_fwd.hpp>

#include "bridge/json_reader.hpp"
#include "support/expected.hpp"

namespace services::notification {

struct NotificationAction {
  std::string id;     // reported back as the event's "actionId"
  std::string title;  // the button's label
  bool requires_authentication = false;
  bool foreground = false;
  bool destructive = false;
  bool input = false;
  std::optional<std::string> input_button_title;
  std::optional<std::string> input_placeholder;
};

struct NotificationActionType {
  std::string id;
  std::vector<NotificationAction> actions;
  std::optional<std::string> hidden_previews_body_placeholder;
  bool custom_dismiss_action = false;
  bool allow_in_car_play = false;
  bool hidden_previews_show_title = false;
  bool hidden_previews_show_subtitle = false;
};

// Reads the "types" argument of `register_action_types`: all or nothing.
bridge::json::Read<std::vector<NotificationActionType>> read_action_types(
    const nlohmann::json& value);

// Registered action types by id, shared by every page for the run. A type
// registered again under the same id replaces the old one; none is removed.
//
// Pages are untrusted and the registry lives for the run, so it is bounded:
// at most `max_types` ids, ids of at most `max_id_bytes`, and of each type
// only what a notification can use: its first buttons' worth of actions
// (payload_bounds.hpp), their titles cut as the buttons show them, and
// none of the keys that change nothing on this desktop.
class ActionTypeRegistry {
 public:
  static constexpr std::size_t max_types = 64;
  // Type and action ids: names, not texts ("reply", "chat-message").
  static constexpr std::size_t max_id_bytes = 1024;

  // All or nothing; the explanation of an argument error when a bound
  // would be broken.
  support::expected<void, std::string> register_types(std::vector<NotificationActionType> types);
  // The actions of the type named `id`, in order; nullopt when none is.
  std::optional<std::vector<NotificationAction>> actions_of(const std::string& id) const;
  std::size_t size() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, NotificationActionType, std::less<>> types_;
};

}  // namespace services::notification
