#include "bridge/page_world_message.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "support/expected.hpp"

namespace bridge {

namespace {

bool is_reference_character(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == ':';
}

}  // namespace

support::expected<PageWorldMessage, NoReplyReference> split_page_world_message(
    std::string_view raw) {
  if (raw.size() > max_page_world_message_bytes) return support::unexpected(NoReplyReference{});
  // No line break (npos) is past the reference's bound too.
  const std::size_t line_end = raw.find('\n');
  if (line_end == 0 || line_end > max_reply_reference_bytes) {
    return support::unexpected(NoReplyReference{});
  }
  const std::string_view reference = raw.substr(0, line_end);
  for (char c : reference) {
    if (!is_reference_character(c)) return support::unexpected(NoReplyReference{});
  }
  return PageWorldMessage{.reference = reference, .envelope = raw.substr(line_end + 1)};
}

std::string page_world_reply_script(std::string_view reference,
                                    const std::optional<std::string>& reply) {
  // The reference's alphabet needs no escaping; the reply is written as a
  // JSON string escaped to ASCII, so that the script is valid whatever the
  // answer holds (U+2028 included, which older script engines do not take
  // inside a string literal).
  std::string text = "window.";
  text += page_world_reply_function;
  text += "(\"";
  text += reference;
  text += "\", ";
  text += reply
              ? nlohmann::json(*reply).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace)
              : std::string("null");
  text += ");";
  return text;
}

}  // namespace bridge
