// Turning a page's notification into the arguments of the desktop
// notification server's Notify call. Page texts are untrusted: they are made
// valid UTF-8 (D-Bus refuses anything else) and, for a server that renders
// markup in bodies, escaped so that they show as typed.
#pragma once

#include <glib.h>

#include <string>
#include <string_view>

#include "shell/notification/notification_center.hpp"

namespace shell::gtk {

// The freedesktop sound-theme name of the desktop's default notification
// sound.
inline constexpr std::string_view default_sound_theme_name = "message-new-instant";
// The name pages use for the default sound.
inline constexpr std::string_view default_sound_page_name = "NSUserNotificationDefaultSoundName";

// Valid UTF-8 with no NUL byte: invalid sequences and NULs become U+FFFD.
std::string valid_text(std::string_view text);

// The body as the server should receive it.
std::string body_text(std::string_view body, bool server_renders_markup);

struct NotifyIdentity {
  std::string app_name;       // "VELTRANO AI"
  std::string desktop_entry;  // the application identifier
};

// The (susssasa{sv}i) arguments of Notify, floating. `offer_answers` adds
// the body action and the buttons.
GVariant* notify_arguments(const NotifyIdentity& identity, const DesktopNotification& notification,
                           bool offer_answers, bool server_renders_markup);

}  // namespace shell::gtk
