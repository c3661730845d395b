#include "services/notification/payload_bounds.hpp"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "shell/notification/notification_center.hpp"
#include "support/ascii.hpp"

namespace services::notification {

namespace {

bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

bool is_sound_name_start(char c) {
  return support::ascii::is_alpha(c) || support::ascii::is_digit(c);
}

bool is_sound_name_character(char c) {
  return is_sound_name_start(c) || c == '-' || c == '.' || c == '_' || c == ' ';
}

}  // namespace

std::string cut_utf8(std::string text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) return text;
  std::size_t end = max_bytes;
  // Back to the first byte of the character that would be split.
  while (end > 0 && is_continuation_byte(text[end])) --end;
  // A fresh string: a shortened one keeps the whole of its old buffer, and
  // what is cut here is often kept for the run.
  return text.substr(0, end);
}

bool is_sound_name(std::string_view name) {
  if (name == default_sound_name) return true;
  if (name.empty() || name.size() > max_sound_name_bytes) return false;
  if (!is_sound_name_start(name.front()) || name.back() == ' ') return false;
  for (char c : name) {
    if (!is_sound_name_character(c)) return false;
  }
  return true;
}

shell::DesktopNotification bounded(shell::DesktopNotification notification) {
  notification.title = cut_utf8(std::move(notification.title), max_title_bytes);
  notification.body = cut_utf8(std::move(notification.body), max_body_bytes);
  if (notification.sound && !is_sound_name(*notification.sound)) notification.sound.reset();
  if (notification.buttons.size() > max_buttons) notification.buttons.resize(max_buttons);
  for (auto& button : notification.buttons) {
    button.label = cut_utf8(std::move(button.label), max_button_label_bytes);
  }
  return notification;
}

}  // namespace services::notification
