// Links with a "download" attribute, on a web view that does not say which
// navigation such a link started: WebKitGTK hands it to the navigation
// handler as a plain link click, which would let a same-origin one load in
// the window and open an outside one in the browser. A script of the
// application's own, in a script world of its own (download_links.js),
// sees the click and names the link's address; the link navigation to that
// address that follows is the download, and is cancelled as every download
// is (shell/webview/download_rule.hpp).
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace shell::desktop {

class DownloadLinkClicks {
 public:
  using Clock = std::chrono::steady_clock;

  // Addresses longer than this are not named by the script nor kept here.
  static constexpr std::size_t max_address_bytes = std::size_t{64} * 1024;
  // A click is followed by its navigation at once; one whose navigation the
  // page cancelled must not linger and catch a later one.
  static constexpr Clock::duration lifetime = std::chrono::seconds(2);

  // A click on a download link to `address` (the link's address as the page
  // serialises it); the latest click replaces any earlier one. An address
  // that is too long or does not parse is not kept.
  void clicked(std::string_view address, Clock::time_point now);

  // Whether a link navigation to `address` is the one that the kept click
  // started. A match is used up: the click started one navigation.
  bool is_download(std::string_view address, Clock::time_point now);

 private:
  std::optional<std::string> address_;  // serialised by our URL parser
  Clock::time_point clicked_at_{};
};

// The script of download_links.js, ready to inject, with the bound written in.
std::string download_links_script();

}  // namespace shell::desktop
