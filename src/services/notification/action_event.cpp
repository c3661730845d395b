/*
 * Links a notification to the answer its user gives. Before it is shown, the listener list decides
 * whether an answer is wanted and so whether buttons are looked up, and event_record makes the
 * copy that will go into the event. Afterwards reported_action turns the outcome into an id,
 * action_performed_event joins id and record, and deliver_action_event hands the result to the
 * listeners. Nothing is stored here; listeners and action types are passed in.
 */
#include "services/notification/action_event.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "services/notification/action_types.hpp"
#include "services/notification/listeners.hpp"
#include "services/notification/messages.hpp"
#include "services/notification/notification_options.hpp"
#include "services/notification/payload_bounds.hpp"
#include "shell/notification/notification_center.hpp"

namespace services::notification {

bool response_wanted(const ListenerList& listeners) {
  return listeners.has(messages::action_performed_event);
}

std::vector<shell::NotificationButton> buttons_for(bool wanted, const NotificationOptions& options,
                                                   const ActionTypeRegistry& types) {
  std::vector<shell::NotificationButton> buttons;
  if (!wanted || !options.action_type_id) return buttons;
  auto actions = types.actions_of(*options.action_type_id);
  if (!actions) return buttons;
  buttons.reserve(actions->size());
  // The registry returned its own copy of the actions, so moving their strings out leaves the
  // registered type intact.
  for (auto& action : *actions) {
    buttons.push_back({.id = std::move(action.id), .label = std::move(action.title)});
  }
  return buttons;
}

std::optional<std::string> reported_action(const shell::NotificationOutcome& outcome) {
  using Kind = shell::NotificationOutcome::Kind;
  switch (outcome.kind) {
    case Kind::tapped:
      return std::string(messages::tap_action_id);
    case Kind::action:
      return outcome.action_id;
    case Kind::closed:
    case Kind::none:
      break;
  }
  return std::nullopt;
}

nlohmann::json event_record(const NotificationOptions& options) {
  nlohmann::json record = options_record(options);
  // Measures the compact text. The replace handler matters: the default one throws on a string
  // that is not valid UTF-8.
  const std::size_t size =
      record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).size();
  if (size <= max_event_record_bytes) return record;
  // Values are replaced in place and no key is added or removed, so the iterator stays valid.
  // Numbers, booleans and nulls pass unchanged.
  for (auto item = record.begin(); item != record.end(); ++item) {
    auto& value = item.value();
    if (value.is_string()) {
      const std::size_t most = item.key() == "body" ? max_body_bytes : max_event_text_bytes;
      value = cut_utf8(value.get<std::string>(), most);
    } else if (value.is_array()) {
      value = nlohmann::json::array();
    }
  }
  record["extra"] = nlohmann::json::object();
  record["schedule"] = nullptr;
  return record;
}

nlohmann::json action_performed_event(const std::string& action_id, nlohmann::json record) {
  return nlohmann::json{
      {"actionId", action_id},
      {"inputValue", nullptr},
      {"notification", std::move(record)},
  };
}

// A listener without a send function is skipped.
void deliver_action_event(const ListenerList& listeners, const nlohmann::json& event) {
  for (const auto& listener : listeners.of(messages::action_performed_event)) {
    if (listener.send) listener.send(listener.channel, event);
  }
}

}  // namespace services::notification
