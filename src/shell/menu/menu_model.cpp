/*
 * Builds the default menu bar as plain submenus and entries, and supplies the texts a backend
 * needs around it: action names, doubled underscores and the About panel's content. default_menu
 * assembles the submenus in display order, taking fixed entry titles through entry, which strips
 * their "&" marks, and titles that carry the application's name through with_name, which leaves
 * the name untouched. The flavour alone decides which macOS parts are added and which full-screen
 * key is used. No state is kept between calls.
 */
#include "shell/menu/menu_model.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/package_identity.hpp"

namespace shell::menu {

namespace {

// The default texts of the entry kinds, mnemonic marks included.
constexpr std::string_view about_word = "About";
constexpr std::string_view hide_word = "Hide";
constexpr std::string_view quit_word = "Quit";
constexpr std::string_view services_text = "Services";
constexpr std::string_view hide_others_text = "Hide Others";
constexpr std::string_view close_window_text = "C&lose Window";
constexpr std::string_view undo_text = "Undo";
constexpr std::string_view redo_text = "Redo";
constexpr std::string_view cut_text = "Cu&t";
constexpr std::string_view copy_text = "&Copy";
constexpr std::string_view paste_text = "&Paste";
constexpr std::string_view select_all_text = "Select &All";
constexpr std::string_view full_screen_text = "Toggle Full Screen";
constexpr std::string_view minimize_text = "&Minimize";
constexpr std::string_view zoom_text = "Zoom";
constexpr std::string_view file_title = "File";
constexpr std::string_view edit_title = "Edit";
constexpr std::string_view view_title = "View";
constexpr std::string_view window_title = "Window";
constexpr std::string_view help_title = "Help";

// "About" + " " + name; the name goes in as it is, so an "&" in it stays a
// literal character.
std::string with_name(std::string_view word, std::string_view name) {
  // An empty name adds no space either, so the title is the bare word without a trailing blank.
  std::string title(word);
  if (!name.empty()) {
    title += ' ';
    title += name;
  }
  return title;
}

// For fixed texts only: a title that contains the application's name would lose a single "&" here,
// turning "R&D" into "RD".
Entry entry(std::string_view default_text, Action action,
            std::optional<std::string> accelerator = std::nullopt) {
  return Entry{strip_mnemonics(default_text), action, std::move(accelerator)};
}

}  // namespace

std::string strip_mnemonics(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      // Skips the second mark of a pair so that it is not read again: "a&&b" gives "a&b", while
      // "&&&x" gives "&x" because the third mark stands alone. The bounds check comes first, so an
      // "&" at the very end is dropped without reading past the text.
      if (i + 1 < text.size() && text[i + 1] == '&') {
        out += '&';
        ++i;
      }
      continue;
    }
    out += text[i];
  }
  return out;
}

std::vector<Submenu> default_menu(std::string_view application_name, Flavour flavour) {
  const bool macos = flavour == Flavour::macos;

  // Built in the order the finished bar shows them; only the macOS system
  // registrations (Windows and Help menus) depend on fixed identifiers, which
  // the backend gives.
  Submenu application{std::string(application_name), {}};
  application.items.push_back(Entry{with_name(about_word, application_name), Action::about, {}});
  application.items.push_back(Separator{});
  if (macos) {
    // System facilities of macOS only; other desktops have nothing to fill
    // them with.
    application.items.push_back(entry(services_text, Action::services));
    application.items.push_back(Separator{});
    application.items.push_back(
        Entry{with_name(hide_word, application_name), Action::hide, "<Primary>h"});
    application.items.push_back(entry(hide_others_text, Action::hide_others, "<Alt><Primary>h"));
    application.items.push_back(Separator{});
  }
  application.items.push_back(
      Entry{with_name(quit_word, application_name), Action::quit, "<Primary>q"});

  // Close Window stands here and in the Window menu with the same accelerator, so a change to one
  // has to be made to the other to keep them alike.
  Submenu file{std::string(file_title),
               {entry(close_window_text, Action::close_window, "<Primary>w")}};

  Submenu edit{
      std::string(edit_title),
      {entry(undo_text, Action::undo, "<Primary>z"),
       entry(redo_text, Action::redo, "<Shift><Primary>z"), Separator{},
       entry(cut_text, Action::cut, "<Primary>x"), entry(copy_text, Action::copy, "<Primary>c"),
       entry(paste_text, Action::paste, "<Primary>v"),
       entry(select_all_text, Action::select_all, "<Primary>a")}};

  // macOS's own full-screen key; elsewhere F11 is the convention.
  Submenu view{
      std::string(view_title),
      {entry(full_screen_text, Action::toggle_full_screen, macos ? "<Control><Primary>f" : "F11")}};

  Submenu window{
      std::string(window_title),
      {entry(minimize_text, Action::minimize, "<Primary>m"), entry(zoom_text, Action::zoom),
       Separator{}, entry(close_window_text, Action::close_window, "<Primary>w")}};

  // The braces form an initializer list whose elements are const, so the vector copies them; the
  // moves only spare the copy into the list.
  std::vector<Submenu> bar{std::move(application), std::move(file), std::move(edit),
                           std::move(view), std::move(window)};
  // Empty on every desktop: macOS adds its search field to it, elsewhere it
  // would be a title that opens nothing.
  if (macos) bar.push_back(Submenu{std::string(help_title), {}});
  return bar;
}

std::string_view action_name(Action action) {
  switch (action) {
    case Action::about:
      return "about";
    case Action::quit:
      return "quit";
    case Action::close_window:
      return "close-window";
    case Action::undo:
      return "undo";
    case Action::redo:
      return "redo";
    case Action::cut:
      return "cut";
    case Action::copy:
      return "copy";
    case Action::paste:
      return "paste";
    case Action::select_all:
      return "select-all";
    case Action::toggle_full_screen:
      return "toggle-full-screen";
    case Action::minimize:
      return "minimize";
    case Action::zoom:
      return "zoom";
    case Action::services:
      return "services";
    case Action::hide:
      return "hide";
    case Action::hide_others:
      return "hide-others";
  }
  // Reached only by a value that names no enumerator, since every listed action returns above.
  return "";
}

std::string escape_underscores(std::string_view title) {
  std::string out;
  out.reserve(title.size());
  for (char c : title) {
    // The extra mark goes in before the character itself: "a_b" becomes "a__b". A second pass
    // would double the marks again, so a title must be escaped only once.
    if (c == '_') out += '_';
    out += c;
  }
  return out;
}

AboutContent about_content(const config::PackageIdentity& package) {
  return AboutContent{package.name, package.version.to_string()};
}

}  // namespace shell::menu
