#include "shell/gtk/spell_checking.hpp"

#include <glib-object.h>
#include <glib.h>
#include <webkit/webkit.h>

#include <string>
#include <string_view>
#include <vector>

#include "shell/desktop/spelling_languages.hpp"

namespace shell::gtk {

namespace {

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

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer /*data*/) {
  // A load that fails before it commits finishes without committing; its
  // error page can hold no field either, but the next load may.
  if (event != WEBKIT_LOAD_COMMITTED && event != WEBKIT_LOAD_FINISHED) return;
  g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(&on_load_changed), nullptr);
  // Before the page is parsed, so words typed into its first field are
  // checked: WebKit does not go back over text typed while checking was off.
  enable_spell_checking(webkit_web_view_get_context(view));
}

}  // namespace

void enable_spell_checking_at_first_commit(WebKitWebView* view) {
  g_signal_connect(view, "load-changed", G_CALLBACK(&on_load_changed), nullptr);
}

}  // namespace shell::gtk
