/*
 * Builds the page by filling named slots in an embedded HTML template, one after another in the
 * same string. Texts pass through the escaping first; the order of the fills matters, because each
 * one searches everything inserted before it.
 */
#include "shell/desktop/page_stopped.hpp"

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "shell/desktop/page_stopped_files.hpp"
#include "shell/messages.hpp"

namespace shell::desktop {
namespace {

// Each source character is looked at once, so the "&" of an entity just written is not escaped
// again: "a<b" becomes "a&lt;b".
std::string escape_html(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

void fill(std::string& page, std::string_view slot, std::string_view text) {
  const std::string marker = "{{" + std::string(slot) + "}}";
  const std::size_t at = page.find(marker);
  // Fills the first marker only; a template without it stays unchanged.
  if (at != std::string::npos) page.replace(at, marker.size(), text);
}

}  // namespace

std::string page_stopped_html(std::string_view address, std::chrono::seconds wait) {
  std::string page(files::page_stopped_html);
  // Goes in unescaped, being the program's own code rather than text.
  fill(page, "script", files::page_stopped_js);
  fill(page, "title", escape_html(messages::page_stopped_title));
  fill(page, "heading", escape_html(messages::page_stopped_heading));
  fill(page, "explanation", escape_html(messages::page_stopped_explanation(wait)));
  fill(page, "reload_now", escape_html(messages::page_stopped_reload_now));
  // Last, so that no slot is looked for in the text the page chose.
  fill(page, "address", escape_html(address));
  return page;
}

}  // namespace shell::desktop
