// How a notification's buttons are laid out on a centre that has one action
// button and an optional drop-down of further actions, and how the centre's
// report of what the user did maps back to the outcome the services expect.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/notification/notification_center.hpp"

namespace shell {

// Label of the drop-down button that holds two or more actions.
inline constexpr std::string_view options_button_label = "Options";

struct ButtonLayout {
  bool has_action_button = false;
  std::string action_button_title;
  // The drop-down's entries, in order; each is identified by its index in
  // the notification's buttons, never by its label (labels may repeat).
  std::vector<std::string> drop_down_titles;
  friend bool operator==(const ButtonLayout&, const ButtonLayout&) = default;
};

// No buttons: none shown. One: one action button with its label. Two or
// more: one action button "Options" whose drop-down lists every label.
ButtonLayout layout_buttons(const std::vector<NotificationButton>& buttons);

// What the centre reports, in its own terms.
struct Activation {
  enum class Kind {
    content_clicked,
    action_button_clicked,
    additional_action_clicked,
    replied,
    none,
  };
  Kind kind = Kind::none;
  // For an additional action: the identifier the backend gave the entry,
  // which is the entry's index as decimal text.
  std::string additional_action_identifier;
};

// The identifier given to the drop-down entry at `index`.
std::string drop_down_identifier(std::size_t index);

// Maps an activation back to the outcome. A click on "Options" itself, an
// unknown entry or a typed reply is no answer (closed).
NotificationOutcome outcome_of(const Activation& activation,
                               const std::vector<NotificationButton>& buttons);

}  // namespace shell
