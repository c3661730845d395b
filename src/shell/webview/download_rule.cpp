/*
 * Turns what the web view reports into allow or cancel, looking only at the disposition's type and
 * not at parameters such as a filename.
 */
#include "shell/webview/download_rule.hpp"

#include <string_view>

#include "support/ascii.hpp"

namespace shell {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

LoadDecision navigation_action_decision(bool marked_as_download) {
  return marked_as_download ? LoadDecision::cancel : LoadDecision::allow;
}

bool is_attachment(std::string_view content_disposition) {
  // Without a ';' the whole value is kept. " Attachment ; filename=a" gives " Attachment ", which
  // matches once trimmed; an empty header never does.
  std::string_view type = content_disposition.substr(0, content_disposition.find(';'));
  while (!type.empty() && is_blank(type.front())) type.remove_prefix(1);
  while (!type.empty() && is_blank(type.back())) type.remove_suffix(1);
  return support::ascii::equals_ignoring_case(type, "attachment");
}

LoadDecision response_decision(bool can_show, std::string_view content_disposition) {
  if (!can_show || is_attachment(content_disposition)) return LoadDecision::cancel;
  return LoadDecision::allow;
}

}  // namespace shell
