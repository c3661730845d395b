#include "shell/gtk/dbus_notification_text.hpp"

#include <cstddef>
#include <string>
#include <string_view>

#include "shell/notification/server_notification_waits.hpp"

#include "shell/notification/notification_center.hpp"
#include "support/utf8.hpp"

namespace shell::gtk {

std::string valid_text(std::string_view text) {
  // A NUL would end the text early on its way through C strings: replace it
  // first, then mend what is not UTF-8.
  std::string without_nul;
  without_nul.reserve(text.size());
  for (char c : text) {
    if (c == '\0') {
      without_nul.append(support::utf8::replacement_bytes);
    } else {
      without_nul.push_back(c);
    }
  }
  return support::utf8::repair(without_nul);
}

std::string body_text(std::string_view body, bool server_renders_markup) {
  std::string text = valid_text(body);
  if (!server_renders_markup) return text;
  g_autofree gchar* escaped = g_markup_escape_text(text.c_str(), static_cast<gssize>(text.size()));
  return std::string(escaped);
}

GVariant* notify_arguments(const NotifyIdentity& identity, const DesktopNotification& notification,
                           bool offer_answers, bool server_renders_markup) {
  GVariantBuilder actions;
  g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
  if (offer_answers) {
    // The body's action has no label of its own: servers run it on a click.
    g_variant_builder_add(&actions, "s", body_action_key.data());
    g_variant_builder_add(&actions, "s", "");
    for (std::size_t i = 0; i < notification.buttons.size(); ++i) {
      g_variant_builder_add(&actions, "s", button_key(i).c_str());
      g_variant_builder_add(&actions, "s", valid_text(notification.buttons[i].label).c_str());
    }
  }

  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  const std::string desktop_entry = valid_text(identity.desktop_entry);
  g_variant_builder_add(&hints, "{sv}", "desktop-entry",
                        g_variant_new_string(desktop_entry.c_str()));
  if (notification.sound) {
    const std::string sound = *notification.sound == default_sound_page_name
                                  ? std::string(default_sound_theme_name)
                                  : valid_text(*notification.sound);
    g_variant_builder_add(&hints, "{sv}", "sound-name", g_variant_new_string(sound.c_str()));
  } else {
    g_variant_builder_add(&hints, "{sv}", "suppress-sound", g_variant_new_boolean(TRUE));
  }

  const std::string app_name = valid_text(identity.app_name);
  const std::string title = valid_text(notification.title);
  const std::string body = body_text(notification.body, server_renders_markup);
  // The icon is the application's own, named like its desktop entry; a
  // page's image is never shown.
  return g_variant_new("(susssasa{sv}i)", app_name.c_str(), guint32{0}, desktop_entry.c_str(),
                       title.c_str(), body.c_str(), &actions, &hints, gint32{-1});
}

}  // namespace shell::gtk
