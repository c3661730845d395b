// Action types: named sets of actions that a page registers once and that
// its notifications then name by "actionTypeId" to carry them as buttons.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <nlohmann/json_fwd.hpp>

#include "bridge/json_reader.hpp"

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
class ActionTypeRegistry {
 public:
  void register_types(std::vector<NotificationActionType> types);
  // The actions of the type named `id`, in order; nullopt when none is.
  std::optional<std::vector<NotificationAction>> actions_of(const std::string& id) const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, NotificationActionType, std::less<>> types_;
};

}  // namespace services::notification
