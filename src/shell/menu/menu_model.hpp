// The default application menu and the About panel's content, as plain data:
// titles, key equivalents and order. A backend turns this into its toolkit's
// menu and actions; nothing here knows a toolkit.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "config/package_identity.hpp"

namespace shell::menu {

// What an entry does. Every entry performs a standard action of the shell;
// the application handles no menu event of its own.
enum class Action {
  about,
  quit,
  close_window,
  undo,
  redo,
  cut,
  copy,
  paste,
  select_all,
  toggle_full_screen,
  minimize,
  zoom,
  // macOS only.
  services,
  hide,
  hide_others,
};

struct Entry {
  std::string title;  // as the user sees it: no mnemonic marks
  Action action;
  // In the GTK accelerator notation, where <Primary> stands for the
  // platform's main modifier (Command on macOS, Control elsewhere).
  std::optional<std::string> accelerator;
  friend bool operator==(const Entry&, const Entry&) = default;
};

struct Separator {
  friend bool operator==(const Separator&, const Separator&) = default;
};

using Item = std::variant<Entry, Separator>;

struct Submenu {
  std::string title;
  std::vector<Item> items;
  friend bool operator==(const Submenu&, const Submenu&) = default;
};

// Which desktop's conventions the menu follows. macOS has the system parts
// (Services, Hide, Hide Others, the Help menu's search field) that other
// desktops lack; there they are left out rather than shown as dead entries.
enum class Flavour { macos, linux_desktop };

// The default menu: application, File, Edit, View, Window (and Help on
// macOS). `application_name` is the running application's name; when it is
// empty the About, Hide and Quit entries carry the bare word.
std::vector<Submenu> default_menu(std::string_view application_name, Flavour flavour);

// The default text of an entry kind with its "&" marks taken out: "Cu&t"
// gives "Cut"; a doubled "&&" stands for a literal "&".
std::string strip_mnemonics(std::string_view text);

// A stable, toolkit-neutral name of the action ("close-window"), fit for an
// action map.
std::string_view action_name(Action action);

// Toolkits that read "_" as a mnemonic mark show a title literally only when
// each "_" is doubled.
std::string escape_underscores(std::string_view title);

// What the About panel shows: the package's name and version, nothing else.
struct AboutContent {
  std::string name;
  std::string version;
  friend bool operator==(const AboutContent&, const AboutContent&) = default;
};

AboutContent about_content(const config::PackageIdentity& package);

}  // namespace shell::menu
