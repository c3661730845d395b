/*
 * Compares the default menu bar of each desktop flavour, as plain data, with text written out in
 * full. The menu tests flatten each submenu to one string per item, so title, key, action and
 * order are all checked in one comparison. The other tests give short inputs to the text helpers
 * for menus, the about panel and the question put before a page may use a device. The about test
 * expects a literal name and version, so it has to change whenever the build's configuration does.
 */
#include "shell/menu/menu_model.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/configuration.hpp"
#include "shell/webview/user_prompts.hpp"

namespace {

using shell::menu::Action;
using shell::menu::Entry;
using shell::menu::Flavour;
using shell::menu::Separator;
using shell::menu::Submenu;

// One line per item: "Title|accelerator|action" or "---" for a separator.
std::vector<std::string> lines(const Submenu& submenu) {
  std::vector<std::string> out;
  for (const auto& item : submenu.items) {
    if (std::holds_alternative<Separator>(item)) {
      out.emplace_back("---");
      continue;
    }
    // std::get throws when the item is neither a separator nor an entry, so a new kind of item
    // needs a branch of its own here. An entry without a key leaves the middle field empty, as in
    // "Zoom||zoom".
    const auto& entry = std::get<Entry>(item);
    out.push_back(entry.title + "|" + entry.accelerator.value_or("") + "|" +
                  std::string(shell::menu::action_name(entry.action)));
  }
  return out;
}

std::vector<std::string> titles(const std::vector<Submenu>& bar) {
  std::vector<std::string> out;
  for (const auto& submenu : bar) out.push_back(submenu.title);
  return out;
}

TEST(DefaultMenu, LinuxHasTheFiveSubmenusWithTheirEntriesKeysAndOrder) {
  const auto bar = shell::menu::default_menu("VELTRANO AI", Flavour::linux_desktop);
  EXPECT_EQ(titles(bar),
            (std::vector<std::string>{"VELTRANO AI", "File", "Edit", "View", "Window"}));
  // An ASSERT, because the checks below index up to bar[4] and would read past the end of a
  // shorter bar.
  ASSERT_EQ(bar.size(), 5u);
  EXPECT_EQ(lines(bar[0]), (std::vector<std::string>{"About VELTRANO AI||about", "---",
                                                     "Quit VELTRANO AI|<Primary>q|quit"}));
  EXPECT_EQ(lines(bar[1]), (std::vector<std::string>{"Close Window|<Primary>w|close-window"}));
  // The comparison is by text, so the order of modifiers counts: "<Primary><Shift>z" would fail
  // for Redo even though it means the same keys.
  EXPECT_EQ(lines(bar[2]), (std::vector<std::string>{
                               "Undo|<Primary>z|undo", "Redo|<Shift><Primary>z|redo", "---",
                               "Cut|<Primary>x|cut", "Copy|<Primary>c|copy",
                               "Paste|<Primary>v|paste", "Select All|<Primary>a|select-all"}));
  EXPECT_EQ(lines(bar[3]), (std::vector<std::string>{"Toggle Full Screen|F11|toggle-full-screen"}));
  // Close Window is listed here as well as under File, with the same key and the same action in
  // both places.
  EXPECT_EQ(lines(bar[4]),
            (std::vector<std::string>{"Minimize|<Primary>m|minimize", "Zoom||zoom", "---",
                                      "Close Window|<Primary>w|close-window"}));
}

TEST(DefaultMenu, MacosAddsTheSystemPartsAndTheHelpMenu) {
  const auto bar = shell::menu::default_menu("VELTRANO AI", Flavour::macos);
  EXPECT_EQ(titles(bar),
            (std::vector<std::string>{"VELTRANO AI", "File", "Edit", "View", "Window", "Help"}));
  EXPECT_EQ(lines(bar[0]),
            (std::vector<std::string>{"About VELTRANO AI||about", "---", "Services||services",
                                      "---", "Hide VELTRANO AI|<Primary>h|hide",
                                      "Hide Others|<Alt><Primary>h|hide-others", "---",
                                      "Quit VELTRANO AI|<Primary>q|quit"}));
  // The action is the same as on Linux, but the key is not: F11 there, Control with Primary and f
  // here.
  EXPECT_EQ(
      lines(bar[3]),
      (std::vector<std::string>{"Toggle Full Screen|<Control><Primary>f|toggle-full-screen"}));
  // Help is expected as a bare title, with no entries in the model.
  EXPECT_TRUE(bar[5].items.empty());
  // Everything but the application submenu, View and Help is the same on both.
  const auto linux_bar = shell::menu::default_menu("VELTRANO AI", Flavour::linux_desktop);
  // Whole submenus are compared, keys included. That can hold across the two flavours because the
  // keys are written with <Primary> and not with the modifier of one platform.
  EXPECT_EQ(bar[1], linux_bar[1]);
  EXPECT_EQ(bar[2], linux_bar[2]);
  EXPECT_EQ(bar[4], linux_bar[4]);
}

TEST(DefaultMenu, TheApplicationNameGoesInLiterallyOrNotAtAll) {
  // An "&" in the name is a character, not a mark; no name leaves the bare word.
  const auto amp = shell::menu::default_menu("R&D Tool", Flavour::linux_desktop);
  EXPECT_EQ(amp[0].title, "R&D Tool");
  // The first and last rows are the ones that carry the name in this flavour.
  EXPECT_EQ(lines(amp[0]).front(), "About R&D Tool||about");
  EXPECT_EQ(lines(amp[0]).back(), "Quit R&D Tool|<Primary>q|quit");

  const auto unnamed = shell::menu::default_menu("", Flavour::macos);
  EXPECT_EQ(lines(unnamed[0]).front(), "About||about");
  // Row 4 is Hide, after About, a separator, Services and a separator. The space before the name
  // has to go along with it: "Hide", not "Hide ".
  EXPECT_EQ(lines(unnamed[0])[4], "Hide|<Primary>h|hide");
  EXPECT_EQ(lines(unnamed[0]).back(), "Quit|<Primary>q|quit");
}

TEST(MenuTexts, MnemonicMarksAreRemovedAndDoubledMarksKeptOnce) {
  // A single mark is dropped and the character after it stays, so "Cu&t" gives "Cut". In "Fish &&
  // Chips" the pair gives one "&", and a mark at the very end, with nothing to mark, disappears.
  const std::pair<const char*, const char*> cases[] = {
      {"Cu&t", "Cut"},
      {"&Copy", "Copy"},
      {"Select &All", "Select All"},
      {"C&lose Window", "Close Window"},
      {"Undo", "Undo"},
      {"Fish && Chips", "Fish & Chips"},
      {"trailing&", "trailing"},
      {"", ""},
  };
  for (const auto& [text, shown] : cases) {
    EXPECT_EQ(shell::menu::strip_mnemonics(text), shown) << text;
  }
}

TEST(MenuTexts, UnderscoresAreDoubledForToolkitsThatTakeThemAsMarks) {
  // Each underscore is doubled separately, so two become four. Text without underscores, "&"
  // included, comes back as it was.
  EXPECT_EQ(shell::menu::escape_underscores("My_App"), "My__App");
  EXPECT_EQ(shell::menu::escape_underscores("__"), "____");
  EXPECT_EQ(shell::menu::escape_underscores("Plain & simple"), "Plain & simple");
}

TEST(AboutPanel, ShowsThePackageNameAndVersionOfThisBuild) {
  auto configuration = config::build_configuration();
  ASSERT_TRUE(configuration.has_value());
  EXPECT_EQ(shell::menu::about_content(configuration->package),
            (shell::menu::AboutContent{"VELTRANO AI", "1.0.1"}));
}

TEST(MediaQuestion, NamesEveryDeviceAskedForAndWhoAsks) {
  using shell::prompts::MediaRequest;
  struct Case {
    MediaRequest request;
    const char* host;
    const char* question;
  };
  // A device left out of the braces keeps its default of not being asked for. Two devices are
  // joined by "and"; three take a comma after the first and "and" before the last. An empty host
  // is shown as "this page".
  const Case cases[] = {
      {{.camera = true}, "app.veltrano.ai", "Allow app.veltrano.ai to use your camera?"},
      {{.microphone = true}, "app.veltrano.ai", "Allow app.veltrano.ai to use your microphone?"},
      {{.camera = true, .microphone = true},
       "app.veltrano.ai",
       "Allow app.veltrano.ai to use your camera and your microphone?"},
      {{.camera = true, .microphone = true, .screen = true},
       "x.example",
       "Allow x.example to use your camera, your microphone and your screen?"},
      // Nothing named: still a question, never a silent grant.
      {{}, "x.example", "Allow x.example to use your camera or microphone?"},
      {{.camera = true}, "", "Allow this page to use your camera?"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shell::prompts::media_question(c.request, c.host), c.question);
  }
}

}  // namespace
