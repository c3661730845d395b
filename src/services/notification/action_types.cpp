/*
 * Reads action types from JSON and keeps them in a bounded registry that is shared under one
 * mutex. Reading goes through field tables that tie each JSON key to a member. register_types then
 * checks the id lengths and the number of types before it stores anything, and stores only the
 * part that kept_part selects. actions_of later hands out copies by type id.
 */
#include "services/notification/action_types.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bridge/json_reader.hpp"
#include "services/notification/messages.hpp"
#include "services/notification/payload_bounds.hpp"
#include "services/notification/record_reader.hpp"
#include "support/expected.hpp"

namespace services::notification {

namespace {

namespace json = bridge::json;
using Action = NotificationAction;
using Type = NotificationActionType;

json::Read<Action> read_action(const Json& value) {
  // Built once, on the first call. The array size must follow the number of rows: a surplus row
  // does not compile.
  static const std::array<Field<Action>, 8> fields = {{
      {"id", value_field(&Action::id, json::read_string), true},
      {"title", value_field(&Action::title, json::read_string), true},
      {"requiresAuthentication", value_field(&Action::requires_authentication, json::read_bool)},
      {"foreground", value_field(&Action::foreground, json::read_bool)},
      {"destructive", value_field(&Action::destructive, json::read_bool)},
      {"input", value_field(&Action::input, json::read_bool)},
      {"inputButtonTitle", nullable_field(&Action::input_button_title, json::read_string)},
      {"inputPlaceholder", nullable_field(&Action::input_placeholder, json::read_string)},
  }};
  return read_record<Action>(value, fields);
}

json::Read<Type> read_action_type(const Json& value) {
  static const std::array<Field<Type>, 7> fields = {{
      {"id", value_field(&Type::id, json::read_string), true},
      // Actions past the buttons a notification can show are checked, not kept.
      {"actions", value_field(&Type::actions, list_of<Action>(read_action, max_buttons))},
      {"hiddenPreviewsBodyPlaceholder",
       nullable_field(&Type::hidden_previews_body_placeholder, json::read_string)},
      {"customDismissAction", value_field(&Type::custom_dismiss_action, json::read_bool)},
      {"allowInCarPlay", value_field(&Type::allow_in_car_play, json::read_bool)},
      {"hiddenPreviewsShowTitle", value_field(&Type::hidden_previews_show_title, json::read_bool)},
      {"hiddenPreviewsShowSubtitle",
       value_field(&Type::hidden_previews_show_subtitle, json::read_bool)},
  }};
  return read_record<Type>(value, fields);
}

}  // namespace

json::Read<std::vector<NotificationActionType>> read_action_types(const Json& value) {
  return list_of<Type>(read_action_type)(value);
}

namespace {

// What a notification can use of a type; the rest is never read again.
NotificationActionType kept_part(NotificationActionType type) {
  // Starts from defaults, so members that are not copied below keep their initial values whatever
  // the page sent.
  NotificationActionType kept;
  kept.id = std::move(type.id);
  const std::size_t count = std::min(type.actions.size(), max_buttons);
  kept.actions.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    auto& action = type.actions[i];
    NotificationAction shown;
    shown.id = std::move(action.id);
    shown.title = cut_utf8(std::move(action.title), max_button_label_bytes);
    kept.actions.push_back(std::move(shown));
  }
  return kept;
}

}  // namespace

support::expected<void, std::string> ActionTypeRegistry::register_types(
    std::vector<NotificationActionType> types) {
  // Checks every type before the first is stored, so a refusal leaves the registry untouched.
  // Actions past max_buttons are not checked, since kept_part drops them.
  for (const auto& type : types) {
    if (type.id.size() > max_id_bytes) {
      return support::unexpected(messages::action_type_id_too_long(max_id_bytes));
    }
    for (std::size_t i = 0; i < std::min(type.actions.size(), max_buttons); ++i) {
      if (type.actions[i].id.size() > max_id_bytes) {
        return support::unexpected(messages::action_id_too_long(max_id_bytes));
      }
    }
  }
  // Held from the count to the last insertion; otherwise two registrations could each fit alone
  // and together pass max_types.
  std::lock_guard lock(mutex_);
  // Counts only ids that are new, each once. With 63 types stored, a list naming one new id twice
  // still fits, while two different new ids are refused. The views point into `types` and must not
  // be read once the loop below has moved from it.
  std::set<std::string_view> added;
  for (const auto& type : types) {
    if (!types_.contains(type.id)) added.insert(type.id);
  }
  if (types_.size() + added.size() > max_types) {
    return support::unexpected(messages::too_many_action_types(max_types));
  }
  for (auto& type : types) {
    // Copied in a statement of its own because kept_part moves the id out of `type`. When a list
    // repeats an id, the last entry wins.
    std::string id = type.id;
    types_.insert_or_assign(std::move(id), kept_part(std::move(type)));
  }
  return {};
}

std::size_t ActionTypeRegistry::size() const {
  std::lock_guard lock(mutex_);
  return types_.size();
}

std::optional<std::vector<NotificationAction>> ActionTypeRegistry::actions_of(
    const std::string& id) const {
  std::lock_guard lock(mutex_);
  auto found = types_.find(id);
  if (found == types_.end()) return std::nullopt;
  // Copied while the lock is held, so the caller's list stays valid if the type is replaced later.
  return found->second.actions;
}

}  // namespace services::notification
