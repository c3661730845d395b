/*
 * Checks how menu accelerators written in angle-bracket form become macOS key equivalents, and
 * which standard AppKit actions the menu entries call. The first test feeds single strings to the
 * translation; the second sends the whole default macOS menu through it and compares keys by entry
 * title. The last one covers the selector names and whether an action goes to the application.
 * None of this needs a running AppKit.
 */
#include "shell/menu/menu_key_equivalents.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace shell::menu {
namespace {

struct AcceleratorCase {
  const char* accelerator;
  // Empty when the accelerator has no key equivalent, which is a normal result and not an error.
  std::optional<KeyEquivalent> expected;
};

TEST(KeyEquivalent, TranslatesAccelerators) {
  // After the key come four flags, set in order by <Primary> or <Meta>, <Shift>, <Alt> and
  // <Control>. A capital letter is lowered without setting the shift flag, so <Meta>W gives w with
  // the first flag alone. Exactly one ASCII character may follow the modifiers: ab is too long,
  // and the last row is a single accented letter but two bytes in UTF-8.
  const AcceleratorCase cases[] = {
      {"<Primary>q", KeyEquivalent{"q", true, false, false, false}},
      {"<Shift><Primary>z", KeyEquivalent{"z", true, true, false, false}},
      {"<Alt><Primary>h", KeyEquivalent{"h", true, false, true, false}},
      {"<Control><Primary>f", KeyEquivalent{"f", true, false, false, true}},
      {"<Meta>W", KeyEquivalent{"w", true, false, false, false}},
      // Not expressible as a key equivalent: left without one.
      {"F11", std::nullopt},
      {"", std::nullopt},
      {"<Primary>", std::nullopt},
      {"<Hyper>x", std::nullopt},
      {"<Primary", std::nullopt},
      {"<Primary>ab", std::nullopt},
      {"<Primary>\xC3\xA9", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(key_equivalent(c.accelerator), c.expected) << c.accelerator;
  }
}

// The macOS menu as AppKit will see it: every key that the menu fixes, and
// a standard action behind every entry but Services.
TEST(KeyEquivalent, MacMenuKeysAndActions) {
  const std::map<std::string, KeyEquivalent> expected{
      {"Hide VELTRANO AI", {"h", true, false, false, false}},
      {"Hide Others", {"h", true, false, true, false}},
      {"Quit VELTRANO AI", {"q", true, false, false, false}},
      {"Close Window", {"w", true, false, false, false}},
      {"Undo", {"z", true, false, false, false}},
      {"Redo", {"z", true, true, false, false}},
      {"Cut", {"x", true, false, false, false}},
      {"Copy", {"c", true, false, false, false}},
      {"Paste", {"v", true, false, false, false}},
      {"Select All", {"a", true, false, false, false}},
      {"Toggle Full Screen", {"f", true, false, false, true}},
      {"Minimize", {"m", true, false, false, false}},
  };
  std::set<std::string> without_key;
  for (const auto& submenu : default_menu("VELTRANO AI", Flavour::macos)) {
    for (const auto& item : submenu.items) {
      const auto* entry = std::get_if<Entry>(&item);
      // Items that are not entries have neither title nor action to compare.
      if (entry == nullptr) continue;
      // An entry without an accelerator and one whose accelerator cannot be translated are treated
      // alike: both end up in without_key.
      auto key = entry->accelerator ? key_equivalent(*entry->accelerator) : std::nullopt;
      if (!key) {
        without_key.insert(entry->title);
      } else {
        // A title that has a key but is not in the table makes at() throw, which fails the test,
        // so a new menu entry with a key needs a row above.
        EXPECT_EQ(*key, expected.at(entry->title)) << entry->title;
      }
      // Works in both directions: Services must have no selector, and each other entry must have
      // one.
      EXPECT_EQ(standard_selector(entry->action).empty(), entry->action == Action::services)
          << entry->title;
    }
  }
  // Comparing the full set catches an entry that loses its key as well as one that gains it.
  EXPECT_EQ(without_key, (std::set<std::string>{"About VELTRANO AI", "Services", "Zoom"}));
}

TEST(KeyEquivalent, SelectorsAndTargets) {
  EXPECT_EQ(standard_selector(Action::quit), "terminate:");
  EXPECT_EQ(standard_selector(Action::toggle_full_screen), "toggleFullScreen:");
  EXPECT_EQ(standard_selector(Action::hide_others), "hideOtherApplications:");
  // Quit and hide concern the whole application, so they are sent to it directly.
  EXPECT_TRUE(targets_application(Action::quit));
  EXPECT_TRUE(targets_application(Action::hide));
  // Window and editing actions act on the key window and the focused page.
  EXPECT_FALSE(targets_application(Action::close_window));
  EXPECT_FALSE(targets_application(Action::paste));
}

}  // namespace
}  // namespace shell::menu
