/*
 * Keeps the address of the latest download click and recognises the navigation it started by
 * comparing addresses in parsed, re-serialised form. A click that is matched or found expired is
 * forgotten, while a navigation elsewhere leaves it waiting.
 */
#include "shell/desktop/download_links.hpp"

#include <optional>
#include <string>
#include <string_view>

#include "shell/desktop/download_links_files.hpp"
#include "url/url.hpp"

namespace shell::desktop {

namespace {

// Both sides serialised by one parser: the page's text and the web view's
// may differ in spelling for one address.
std::optional<std::string> serialised(std::string_view address) {
  if (address.size() > DownloadLinkClicks::max_address_bytes) return std::nullopt;
  auto parsed = url::Url::parse(address);
  if (!parsed) return std::nullopt;
  return parsed->href();
}

}  // namespace

void DownloadLinkClicks::clicked(std::string_view address, Clock::time_point now) {
  address_ = serialised(address);
  clicked_at_ = now;
}

bool DownloadLinkClicks::is_download(std::string_view address, Clock::time_point now) {
  if (!address_ || now - clicked_at_ > lifetime) {
    address_.reset();
    return false;
  }
  // An address that does not parse gives nullopt, which cannot equal the kept one, known to be set
  // here.
  if (serialised(address) != address_) return false;
  address_.reset();
  return true;
}

std::string download_links_script() {
  std::string script(files::download_links_js);
  const std::string_view placeholder = "@VELTRANO_MAX_ADDRESS_BYTES@";
  // The script must contain the placeholder: with npos as the position, replace throws.
  script.replace(script.find(placeholder), placeholder.size(),
                 std::to_string(DownloadLinkClicks::max_address_bytes));
  return script;
}

}  // namespace shell::desktop
