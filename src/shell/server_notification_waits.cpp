/*
 * Holds one table of waits under the server's numbers, from the moment a notification is shown
 * until an answer, a close, a reuse of its number or the end of the server removes it. A token
 * that arrives in between is stored in the entry and leaves with the answer. Entries are taken out
 * before their callbacks run, so a callback may safely change the table. An answer's callback is
 * left for the caller to run through report().
 */
#include "shell/server_notification_waits.hpp"

#include <charconv>
#include <utility>

namespace shell {

namespace {

constexpr std::string_view button_key_prefix = "action:";

void report_closed(OutcomeCallback& on_outcome) {
  if (on_outcome) {
    std::exchange(on_outcome,
                  nullptr)({.kind = NotificationOutcome::Kind::closed, .action_id = {}});
  }
}

}  // namespace

std::string button_key(std::size_t index) {
  return std::string(button_key_prefix) + std::to_string(index);
}

// Turns a key back into a position below `button_count`: "action:0" with one button gives 0,
// "action:1" gives nothing. Trailing characters or a number too large for the type are refused
// too.
std::optional<std::size_t> button_index(std::string_view key, std::size_t button_count) {
  if (!key.starts_with(button_key_prefix)) return std::nullopt;
  key.remove_prefix(button_key_prefix.size());
  std::size_t index = 0;
  auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), index);
  if (error != std::errc{} || end != key.data() + key.size() || key.empty() ||
      index >= button_count) {
    return std::nullopt;
  }
  return index;
}

// Clears the callback as it is called, so a second report() does nothing; the outcome is moved
// away by the first.
void ServerNotificationWaits::Answer::report() {
  if (on_outcome) std::exchange(on_outcome, nullptr)(std::move(outcome));
}

void ServerNotificationWaits::shown(Id id, std::vector<NotificationButton> buttons,
                                    OutcomeCallback on_outcome) {
  OutcomeCallback earlier;
  if (auto previous = waits_.find(id); previous != waits_.end()) {
    // The server reused a number: the earlier notification is gone.
    earlier = std::move(previous->second.on_outcome);
    waits_.erase(previous);
  }
  waits_[id] = Wait{std::move(buttons), std::move(on_outcome), {}};
  // Runs last, once the new wait is stored, so the earlier callback already finds the new entry
  // under this id.
  report_closed(earlier);
}

void ServerNotificationWaits::activation_token(Id id, std::string_view token) {
  auto found = waits_.find(id);
  if (found == waits_.end()) return;
  // The latest only: memory stays bounded by the notifications waited for,
  // however many tokens arrive.
  found->second.activation_token =
      token.size() <= max_activation_token_bytes ? std::string(token) : std::string();
}

std::optional<ServerNotificationWaits::Answer> ServerNotificationWaits::answered(
    Id id, std::string_view action_key) {
  auto found = waits_.find(id);
  if (found == waits_.end()) return std::nullopt;
  NotificationOutcome outcome;
  const std::vector<NotificationButton>& buttons = found->second.buttons;
  if (action_key == body_action_key) {
    outcome.kind = NotificationOutcome::Kind::tapped;
  } else if (auto index = button_index(action_key, buttons.size())) {
    outcome.kind = NotificationOutcome::Kind::action;
    outcome.action_id = buttons[*index].id;
  } else {
    return std::nullopt;  // not an answer this table offered
  }
  // Everything needed is moved out before the erase, which destroys the entry and its buttons.
  Answer answer{std::move(outcome), std::move(found->second.on_outcome),
                std::move(found->second.activation_token)};
  waits_.erase(found);
  return answer;
}

void ServerNotificationWaits::closed(Id id) {
  auto found = waits_.find(id);
  if (found == waits_.end()) return;
  OutcomeCallback on_outcome = std::move(found->second.on_outcome);
  waits_.erase(found);
  report_closed(on_outcome);
}

void ServerNotificationWaits::end_all() {
  // Iterates over a separate map, so waits added by a callback go into the emptied table and
  // survive this call.
  std::map<Id, Wait> ended;
  ended.swap(waits_);
  for (auto& [id, wait] : ended) report_closed(wait.on_outcome);
}

}  // namespace shell
