/*
 * Translates GTK-style accelerator text into a key and modifier flags, and maps each menu action
 * to the selector it sends and to whether the application object receives it. The three functions
 * share no state and signal "no result" by value: an empty optional or an empty selector.
 */
#include "shell/menu/menu_key_equivalents.hpp"

#include <optional>
#include <string_view>

#include "shell/menu/menu_model.hpp"
#include "support/ascii.hpp"

namespace shell::menu {

std::optional<KeyEquivalent> key_equivalent(std::string_view accelerator) {
  KeyEquivalent out;
  std::string_view rest = accelerator;
  // Peels one bracketed modifier per pass, so modifiers may come in any order and a repeated one
  // changes nothing: "<Alt><Primary>h" sets option, then command, and leaves "h".
  while (!rest.empty() && rest.front() == '<') {
    const auto close = rest.find('>');
    if (close == std::string_view::npos) return std::nullopt;
    const std::string_view name = rest.substr(1, close - 1);
    if (name == "Primary" || name == "Meta") {
      out.command = true;
    } else if (name == "Shift") {
      out.shift = true;
    } else if (name == "Alt") {
      out.option = true;
    } else if (name == "Control") {
      out.control = true;
    } else {
      return std::nullopt;
    }
    rest.remove_prefix(close + 1);
  }
  // One printable key; named keys (F11, Escape) have no place on macOS's
  // default menu and are not translated.
  if (rest.size() != 1 || !support::ascii::is_alnum(rest.front())) return std::nullopt;
  // Lower-casing an upper-case letter does not set shift: "A" gives "a" with shift still false.
  out.key = std::string(1, support::ascii::to_lower(rest.front()));
  return out;
}

std::string_view standard_selector(Action action) {
  switch (action) {
    case Action::about:
      return "orderFrontStandardAboutPanel:";
    case Action::quit:
      return "terminate:";
    case Action::close_window:
      return "performClose:";
    case Action::undo:
      return "undo:";
    case Action::redo:
      return "redo:";
    case Action::cut:
      return "cut:";
    case Action::copy:
      return "copy:";
    case Action::paste:
      return "paste:";
    case Action::select_all:
      return "selectAll:";
    case Action::toggle_full_screen:
      return "toggleFullScreen:";
    case Action::minimize:
      return "performMiniaturize:";
    case Action::zoom:
      return "performZoom:";
    case Action::hide:
      return "hide:";
    case Action::hide_others:
      return "hideOtherApplications:";
    case Action::services:
      break;
  }
  // Services ends up here, so the empty text means there is nothing to send.
  return "";
}

bool targets_application(Action action) {
  switch (action) {
    case Action::about:
    case Action::quit:
    case Action::hide:
    case Action::hide_others:
      return true;
    // A newly added action lands here until it is listed above.
    default:
      return false;
  }
}

}  // namespace shell::menu
