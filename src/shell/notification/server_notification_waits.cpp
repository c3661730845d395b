/*
 * Keeps two tables under the server's numbers: waits, which hold a callback, and plain
 * notifications, which hold only a token. An id sits in at most one of them, because both ways of
 * showing first take it out of both. Later calls attach a token to the entry or remove it.
 * Callbacks are moved out of the table before they run, so one that calls back in here meets a
 * table that is already up to date. An answer's callback is not run here but handed to the caller
 * inside the Answer.
 */
#include "shell/notification/server_notification_waits.hpp"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "shell/notification/notification_center.hpp"

namespace shell {

namespace {

constexpr std::string_view button_key_prefix = "action:";

// Empties the caller's variable before the call runs, so the same callback cannot be reported
// twice; an empty one is skipped.
void report_closed(OutcomeCallback& on_outcome) {
  if (on_outcome) {
    std::exchange(on_outcome,
                  nullptr)({.kind = NotificationOutcome::Kind::closed, .action_id = {}});
  }
}

void report_no_answer(OutcomeCallback& on_outcome) {
  if (on_outcome) std::exchange(on_outcome, nullptr)(NotificationOutcome{});
}

// Scans the whole table for the smallest order. An empty table gives end(), which must not be
// erased, so callers ask only once a table has reached its cap.
template <typename Table>
typename Table::iterator oldest(Table& table) {
  return std::min_element(table.begin(), table.end(), [](const auto& a, const auto& b) {
    return a.second.order < b.second.order;
  });
}

}  // namespace

std::string button_key(std::size_t index) {
  return std::string(button_key_prefix) + std::to_string(index);
}

std::optional<std::size_t> button_index(std::string_view key, std::size_t button_count) {
  if (!key.starts_with(button_key_prefix)) return std::nullopt;
  key.remove_prefix(button_key_prefix.size());
  std::size_t index = 0;
  auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), index);
  // The digits must fill the rest of the key and name an existing button: with three buttons
  // "action:2" gives 2, while "action:3", "action:2x" and "action:" give nothing.
  if (error != std::errc{} || end != key.data() + key.size() || key.empty() ||
      index >= button_count) {
    return std::nullopt;
  }
  return index;
}

void ServerNotificationWaits::Answer::report() {
  if (on_outcome) std::exchange(on_outcome, nullptr)(std::move(outcome));
}

// Hands the callback back instead of running it, so that the caller can finish changing the tables
// first. A plain entry goes silently.
OutcomeCallback ServerNotificationWaits::forget(Id id) {
  plain_.erase(id);
  auto found = waits_.find(id);
  if (found == waits_.end()) return nullptr;
  OutcomeCallback on_outcome = std::move(found->second.on_outcome);
  waits_.erase(found);
  return on_outcome;
}

void ServerNotificationWaits::shown(Id id, std::vector<NotificationButton> buttons,
                                    OutcomeCallback on_outcome) {
  // The server reused a number: the earlier notification is gone.
  OutcomeCallback earlier = forget(id);
  OutcomeCallback evicted;
  // Checked after forget(), so a reused number frees its own place and pushes nobody out. At most
  // one of `earlier` and `evicted` is therefore set.
  if (waits_.size() >= max_waits) {
    auto first = oldest(waits_);
    evicted = std::move(first->second.on_outcome);
    waits_.erase(first);
  }
  waits_[id] = Wait{std::move(buttons), std::move(on_outcome), {}, next_order_++};
  report_closed(earlier);
  report_no_answer(evicted);
}

void ServerNotificationWaits::shown_plain(Id id) {
  OutcomeCallback earlier = forget(id);
  if (plain_.size() >= max_plain) plain_.erase(oldest(plain_));
  plain_[id] = Plain{{}, next_order_++};
  report_closed(earlier);
}

// A token for an unknown id is dropped. An oversized one still replaces the token held before,
// leaving it empty.
void ServerNotificationWaits::activation_token(Id id, std::string_view token) {
  std::string* kept = nullptr;
  if (auto wait = waits_.find(id); wait != waits_.end()) {
    kept = &wait->second.activation_token;
  } else if (auto plain = plain_.find(id); plain != plain_.end()) {
    kept = &plain->second.activation_token;
  } else {
    return;
  }
  // The latest only: memory stays bounded by the notifications held,
  // however many tokens arrive.
  *kept = token.size() <= max_activation_token_bytes ? std::string(token) : std::string();
}

std::optional<ServerNotificationWaits::Answer> ServerNotificationWaits::answered(
    Id id, std::string_view action_key) {
  auto found = waits_.find(id);
  if (found == waits_.end()) {
    auto plain = plain_.find(id);
    // Another key leaves the plain entry in place, so a later click on the body still answers.
    if (plain == plain_.end() || action_key != body_action_key) return std::nullopt;
    Answer answer{NotificationOutcome{NotificationOutcome::Kind::tapped, {}}, nullptr,
                  std::move(plain->second.activation_token)};
    plain_.erase(plain);
    return answer;
  }
  NotificationOutcome outcome;
  // Refers into the table entry, so the button's id has to be read before the erase below.
  const std::vector<NotificationButton>& buttons = found->second.buttons;
  if (action_key == body_action_key) {
    outcome.kind = NotificationOutcome::Kind::tapped;
  } else if (auto index = button_index(action_key, buttons.size())) {
    outcome.kind = NotificationOutcome::Kind::action;
    outcome.action_id = buttons[*index].id;
  } else {
    return std::nullopt;  // not an answer this table offered
  }
  Answer answer{std::move(outcome), std::move(found->second.on_outcome),
                std::move(found->second.activation_token)};
  waits_.erase(found);
  return answer;
}

void ServerNotificationWaits::closed(Id id) {
  OutcomeCallback on_outcome = forget(id);
  report_closed(on_outcome);
}

void ServerNotificationWaits::end_all() {
  plain_.clear();
  // Swapped out first: a callback may add a new wait while the loop runs, and that wait lands in
  // the fresh table, neither ended nor disturbing the iteration.
  std::map<Id, Wait> ended;
  ended.swap(waits_);
  for (auto& [id, wait] : ended) report_closed(wait.on_outcome);
}

}  // namespace shell
