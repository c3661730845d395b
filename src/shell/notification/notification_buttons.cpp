/*
 * Turns a notification's buttons into a layout with one action button and a drop-down, and turns
 * the reported activation back into an outcome. Both directions decide by the number of buttons,
 * so outcome_of must receive the same list, in the same order, that was laid out: a drop-down
 * identifier is an index into it. A button report that matches no button ends as closed.
 */
#include "shell/notification/notification_buttons.hpp"

#include <charconv>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "shell/notification/notification_center.hpp"

namespace shell {

ButtonLayout layout_buttons(const std::vector<NotificationButton>& buttons) {
  ButtonLayout layout;
  if (buttons.empty()) return layout;
  layout.has_action_button = true;
  if (buttons.size() == 1) {
    layout.action_button_title = buttons.front().label;
    return layout;
  }
  layout.action_button_title = std::string(options_button_label);
  layout.drop_down_titles.reserve(buttons.size());
  for (const auto& button : buttons) layout.drop_down_titles.push_back(button.label);
  return layout;
}

std::string drop_down_identifier(std::size_t index) { return std::to_string(index); }

namespace {

// Strict decimal: the identifiers are ours, anything else is not an entry.
std::optional<std::size_t> index_of(std::string_view text) {
  // Nine digits at most, so the largest accepted value, 999999999, fits even a 32-bit size_t.
  if (text.empty() || text.size() > 9) return std::nullopt;
  std::size_t value = 0;
  const auto* end = text.data() + text.size();
  auto [ptr, error] = std::from_chars(text.data(), end, value);
  // The parse stops at the first character that is no digit, so "1x" yields 1 but is refused
  // because ptr falls short of end.
  if (error != std::errc{} || ptr != end) return std::nullopt;
  // Keeps one spelling per index, as std::to_string writes it: "0" passes, "01" does not.
  if (text.size() > 1 && text.front() == '0') return std::nullopt;
  return value;
}

NotificationOutcome closed() { return NotificationOutcome{NotificationOutcome::Kind::closed, {}}; }

NotificationOutcome picked(const NotificationButton& button) {
  return NotificationOutcome{NotificationOutcome::Kind::action, button.id};
}

}  // namespace

NotificationOutcome outcome_of(const Activation& activation,
                               const std::vector<NotificationButton>& buttons) {
  using Kind = Activation::Kind;
  switch (activation.kind) {
    case Kind::content_clicked:
      return NotificationOutcome{NotificationOutcome::Kind::tapped, {}};
    case Kind::action_button_clicked:
      // With one action the button is that action; with several it only
      // opens the drop-down, so a click on it picks nothing.
      if (buttons.size() == 1) return picked(buttons.front());
      return closed();
    case Kind::additional_action_clicked: {
      // With fewer than two buttons no drop-down was laid out, so not even index 0 is accepted.
      if (buttons.size() < 2) return closed();
      auto index = index_of(activation.additional_action_identifier);
      if (!index || *index >= buttons.size()) return closed();
      return picked(buttons[*index]);
    }
    case Kind::replied:
    case Kind::none:
      break;
  }
  return closed();
}

}  // namespace shell
