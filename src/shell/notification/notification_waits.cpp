/*
 * Keeps a table of open waits and ends each with one outcome, through a click, a check, eviction
 * or abandon_all. The backend's reports drive it: delivered marks a wait, and from then on check
 * asks the centre's list about it instead of the elapsed time. Every path that ends waits first
 * moves the callbacks out and removes the table entries, then calls report.
 */
#include "shell/notification/notification_waits.hpp"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/notification/notification_buttons.hpp"
#include "shell/notification/notification_center.hpp"

namespace shell {

NotificationWaits::NotificationWaits(Clock clock, ListedQuery listed)
    : clock_(std::move(clock)), listed_(std::move(listed)) {}

void NotificationWaits::report(std::vector<Ended> ended) {
  for (auto& end : ended) {
    if (end.on_outcome) end.on_outcome(std::move(end.outcome));
  }
}

void NotificationWaits::begin(std::string identifier, std::vector<NotificationButton> buttons,
                              OutcomeCallback on_outcome) {
  std::vector<Ended> ended;
  while (waits_.size() >= max_waits) {
    ended.push_back({std::move(waits_.front().on_outcome), {}});
    waits_.erase(waits_.begin());
  }
  waits_.push_back(
      Wait{std::move(identifier), std::move(buttons), std::move(on_outcome), clock_(), false});
  report(std::move(ended));
}

void NotificationWaits::delivered(std::string_view identifier) {
  for (auto& wait : waits_) {
    if (wait.identifier == identifier) wait.delivered = true;
  }
}

bool NotificationWaits::activated(std::string_view identifier, const Activation& activation) {
  auto found = std::find_if(waits_.begin(), waits_.end(),
                            [&](const Wait& wait) { return wait.identifier == identifier; });
  if (found == waits_.end()) return false;
  // Both parts are taken before the erase, which invalidates found: outcome_of still reads the
  // wait's buttons.
  Ended end{std::move(found->on_outcome), outcome_of(activation, found->buttons)};
  waits_.erase(found);
  std::vector<Ended> ended;
  ended.push_back(std::move(end));
  report(std::move(ended));
  return true;
}

void NotificationWaits::check() {
  const auto now = clock_();
  std::vector<Ended> ended;
  // The callback is moved out only on the path that returns true, so waits that stay keep theirs.
  // listed_ runs in the middle of the erase and must not touch the table.
  std::erase_if(waits_, [&](Wait& wait) {
    NotificationOutcome outcome;
    if (wait.delivered) {
      if (listed_(wait.identifier)) return false;
      // Gone from the centre without a click: dismissed or cleared.
      outcome.kind = NotificationOutcome::Kind::closed;
    } else if (now - wait.handed_over < delivery_window) {
      // Handed over 1.9 seconds ago, the wait stays; from exactly 2 seconds on it ends with the
      // default kind, none.
      return false;
    }
    ended.push_back({std::move(wait.on_outcome), std::move(outcome)});
    return true;
  });
  report(std::move(ended));
}

void NotificationWaits::abandon_all() {
  std::vector<Ended> ended;
  ended.reserve(waits_.size());
  for (auto& wait : waits_) ended.push_back({std::move(wait.on_outcome), {}});
  waits_.clear();
  report(std::move(ended));
}

std::string notification_identity(std::string_view bundle_identifier,
                                  bool known_to_launch_services) {
  if (known_to_launch_services && !bundle_identifier.empty()) return std::string(bundle_identifier);
  // An empty bundle identifier ends up here even when the flag is true.
  return std::string(fallback_notification_identity);
}

}  // namespace shell
