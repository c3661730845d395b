// Bounds on what a page can put into one desktop notification. Pages are
// untrusted and notification servers keep what they are given, so texts
// are cut to a fixed size, the buttons to a fixed number, and only names
// that can be the system's sound names are passed on as sounds.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "shell/notification/notification_center.hpp"

namespace services::notification {

// Sizes in bytes of UTF-8; a longer text is cut at the last whole character
// that fits. Far above what any notification server shows.
inline constexpr std::size_t max_title_bytes = 1024;
inline constexpr std::size_t max_body_bytes = std::size_t{16} * 1024;
inline constexpr std::size_t max_button_label_bytes = 256;
// Buttons beyond this many are left off, in list order.
inline constexpr std::size_t max_buttons = 16;
// A sound name: 1 to 255 of ASCII letters, digits, "-", ".", "_" and
// blanks, beginning with a letter or digit and not ending in a blank. That
// admits macOS's sounds ("Glass", "Submarine") and sounds the user added
// under a name of their own ("Door Bell"), and freedesktop sound-theme
// names ("message-new-instant"); which of them plays is the system's
// business. No path separator, no leading dot and no control character
// gets through, so a name never reads as a file or an option.
inline constexpr std::size_t max_sound_name_bytes = 255;

// The name pages use for the desktop's default sound; kept as it is.
inline constexpr std::string_view default_sound_name = "NSUserNotificationDefaultSoundName";

// `text` cut to at most `max_bytes` without splitting a UTF-8 character. A
// text that is cut comes back in a buffer of its new size, so that keeping it
// never keeps what was cut off.
std::string cut_utf8(std::string text, std::size_t max_bytes);

// Whether `name` is a sound name by the rule above (or the default sound's
// name).
bool is_sound_name(std::string_view name);

// `notification` within the bounds above; a sound that is not a sound name
// is dropped, so that the notification is silent.
shell::DesktopNotification bounded(shell::DesktopNotification notification);

}  // namespace services::notification
