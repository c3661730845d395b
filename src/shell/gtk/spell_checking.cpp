#include "shell/gtk/spell_checking.hpp"

#include <glib.h>
#include <webkit/webkit.h>

#include <string>
#include <string_view>
#include <vector>

#include "shell/desktop/spelling_languages.hpp"

namespace shell::gtk {

void enable_spell_checking(WebKitWebContext* context) {
  std::vector<std::string_view> names;
  for (const gchar* const* name = g_get_language_names(); *name != nullptr; ++name) {
    names.emplace_back(*name);
  }
  const std::vector<std::string> languages = desktop::spelling_languages(names);
  std::vector<const gchar*> list;
  for (const std::string& language : languages) list.push_back(language.c_str());
  list.push_back(nullptr);

  webkit_web_context_set_spell_checking_enabled(context, TRUE);
  // Languages without an installed dictionary are passed over by WebKit; an
  // empty list (the C locale) lets it pick a dictionary of its own.
  webkit_web_context_set_spell_checking_languages(context, list.data());
}

}  // namespace shell::gtk
