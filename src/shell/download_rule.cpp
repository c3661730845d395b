/*
 * Decides whether a load goes ahead at two points: for a navigation, from its download mark, and
 * for a response, from whether it can be shown and what its disposition says.
 */
#include "shell/download_rule.hpp"

namespace shell {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Lowers only `a`, so `b` must be given in lower case.
bool equals_ascii_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (x != b[i]) return false;
  }
  return true;
}

}  // namespace

LoadDecision navigation_action_decision(bool marked_as_download) {
  return marked_as_download ? LoadDecision::cancel : LoadDecision::allow;
}

bool is_attachment(std::string_view content_disposition) {
  // Parameters are cut off first: " Attachment ; filename=x" trims to "Attachment" and matches.
  // Without a ";" the whole value is kept.
  std::string_view type = content_disposition.substr(0, content_disposition.find(';'));
  while (!type.empty() && is_blank(type.front())) type.remove_prefix(1);
  while (!type.empty() && is_blank(type.back())) type.remove_suffix(1);
  return equals_ascii_nocase(type, "attachment");
}

LoadDecision response_decision(bool can_show, std::string_view content_disposition) {
  if (!can_show || is_attachment(content_disposition)) return LoadDecision::cancel;
  return LoadDecision::allow;
}

}  // namespace shell
