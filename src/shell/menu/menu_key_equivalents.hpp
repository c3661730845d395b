// The default menu's accelerators as AppKit reads them: a key equivalent
// text plus a modifier set, and the standard responder-chain action that
// each entry sends. Plain data, so the translation is checked without a Mac.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shell/menu/menu_model.hpp"

namespace shell::menu {

struct KeyEquivalent {
  // Lower case for a plain letter; AppKit reads an upper-case letter as
  // Shift plus the letter, so Shift is always carried in `shift` instead.
  std::string key;
  bool command = false;
  bool shift = false;
  bool option = false;
  bool control = false;
  friend bool operator==(const KeyEquivalent&, const KeyEquivalent&) = default;
};

// "<Shift><Primary>z" -> {"z", command, shift}. <Primary> and <Meta> are
// Command, <Alt> is Option. Nothing (no key equivalent) for an empty text,
// an unknown modifier, a key AppKit cannot name (F11) or a modifier-only
// accelerator.
std::optional<KeyEquivalent> key_equivalent(std::string_view accelerator);

// The selector an entry sends: "terminate:", "performClose:", ... Empty for
// Services, which is a submenu the system fills, not an action.
std::string_view standard_selector(Action action);

// Whether the selector goes to the application object itself rather than
// along the responder chain from the key window.
bool targets_application(Action action);

}  // namespace shell::menu
