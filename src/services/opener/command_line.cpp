/*
 * Builds the argument vector for the opener and renders such a vector as one readable line. Both
 * refusals come before anything is built, so a caller gets either a complete vector or an error
 * text.
 */
#include "services/opener/command_line.hpp"

#include <string>
#include <string_view>

#include "services/opener/messages.hpp"
#include "services/opener/opener_settings.hpp"
#include "support/expected.hpp"

namespace services::opener {

support::expected<CommandLine, std::string> build_command_line(const OpenerSettings& settings,
                                                               std::string_view text) {
  if (text.find('\0') != std::string_view::npos) {
    return support::unexpected(std::string(messages::refused_nul_byte));
  }
  if (settings.separator.empty() && text.starts_with('-')) {
    return support::unexpected(std::string(messages::refused_option_like));
  }
  CommandLine command_line{settings.program};
  if (!settings.separator.empty()) command_line.push_back(settings.separator);
  command_line.emplace_back(text);
  return command_line;
}

std::string quote_command_line(const CommandLine& command_line) {
  std::string out;
  for (const std::string& argument : command_line) {
    // Empty only before the first argument, since even an empty argument adds its two quotes.
    if (!out.empty()) out.push_back(' ');
    out.push_back('"');
    for (char c : argument) {
      // The argument a"b comes out as "a\"b".
      if (c == '"' || c == '\\') out.push_back('\\');
      out.push_back(c);
    }
    out.push_back('"');
  }
  return out;
}

}  // namespace services::opener
