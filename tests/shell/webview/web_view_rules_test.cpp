/*
 * Checks the rules for file inputs, navigations and responses, and the matching of a clicked
 * download link to its navigation. The first two groups turn plain values into settings or an
 * allow or cancel decision. DownloadLinkClicks keeps state instead: clicked stores an address with
 * a time, and is_download compares a navigation with it and uses the click up on a match, so the
 * order of calls matters.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "shell/desktop/download_links.hpp"
#include "shell/webview/download_rule.hpp"
#include "shell/webview/open_panel_settings.hpp"

namespace shell {
namespace {

TEST(OpenPanel, AsksExactlyWhatTheInputAsks) {
  for (bool multiple : {false, true}) {
    for (bool directories : {false, true}) {
      // Both inputs are bools, so swapping them would compile; the two mixed combinations are what
      // catch it.
      const auto got = open_panel_settings({multiple, directories});
      EXPECT_TRUE(got.choose_files);
      EXPECT_EQ(got.allow_multiple, multiple);
      EXPECT_EQ(got.choose_directories, directories);
      EXPECT_FALSE(got.filter_by_type);
      EXPECT_TRUE(got.application_modal);
    }
  }
}

struct ResponseCase {
  bool can_show;
  const char* disposition;
  LoadDecision expected;
};

// A response that cannot be shown is cancelled even when marked inline. For one that can,
// "attachment" counts only as the whole type before the first ';', so neither a file name
// containing it nor "attachments" cancels.
TEST(Downloads, NothingIsSaved) {
  EXPECT_EQ(navigation_action_decision(true), LoadDecision::cancel);
  EXPECT_EQ(navigation_action_decision(false), LoadDecision::allow);
  const ResponseCase cases[] = {
      {true, "", LoadDecision::allow},
      {true, "inline", LoadDecision::allow},
      {true, "inline; filename=attachment.txt", LoadDecision::allow},
      {true, "attachment", LoadDecision::cancel},
      {true, "ATTACHMENT; filename=\"a.zip\"", LoadDecision::cancel},
      {true, " \tAttachment ;filename=a", LoadDecision::cancel},
      {true, "attachments", LoadDecision::allow},
      {false, "", LoadDecision::cancel},
      {false, "inline", LoadDecision::cancel},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(response_decision(c.can_show, c.disposition), c.expected) << c.disposition;
  }
  // A huge hostile header is read once, linearly.
  EXPECT_EQ(response_decision(true, std::string(1 << 20, ' ') + "attachment"),
            LoadDecision::cancel);
}

// A click on a download link names the navigation that follows it, once,
// for a short time; and only that one.
TEST(DownloadLinks, TheClickedLinksNavigationIsTheDownload) {
  using desktop::DownloadLinkClicks;
  const auto t0 = DownloadLinkClicks::Clock::now();
  const auto soon = t0 + std::chrono::milliseconds(50);
  // Expiry is tested by passing a later time, not by waiting.
  const auto late = t0 + DownloadLinkClicks::lifetime + std::chrono::milliseconds(1);
  const std::string far(DownloadLinkClicks::max_address_bytes, 'a');
  const std::string too_long = "https://outside.example/" + far;
  struct Row {
    const char* name;
    const char* clicked;  // nullptr: no click
    std::string navigation;
    DownloadLinkClicks::Clock::time_point when;
    bool download;
  };
  // The rows hold a bare pointer into too_long, which therefore has to outlive them.
  const Row rows[] = {
      {"the clicked address", "https://outside.example/file.bin",
       "https://outside.example/file.bin", soon, true},
      {"spelt differently by the web view", "https://outside.example/a%20b",
       "HTTPS://Outside.Example:443/a b", soon, true},
      {"same origin", "https://app.veltrano.ai/next.html", "https://app.veltrano.ai/next.html",
       soon, true},
      {"another address", "https://outside.example/file.bin", "https://outside.example/other", soon,
       false},
      {"another fragment", "https://outside.example/f#a", "https://outside.example/f#b", soon,
       false},
      {"after the click's lifetime", "https://outside.example/file.bin",
       "https://outside.example/file.bin", late, false},
      {"no click", nullptr, "https://outside.example/file.bin", soon, false},
      {"an address past the bound", too_long.c_str(), too_long, soon, false},
      {"an address that does not parse", "https://exa mple.com/", "https://exa mple.com/", soon,
       false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    DownloadLinkClicks clicks;
    if (row.clicked != nullptr) clicks.clicked(row.clicked, t0);
    // Addresses match by meaning, not spelling: the case of scheme and host, an explicit port 443
    // and a space for %20 make no difference, but the fragment does.
    EXPECT_EQ(clicks.is_download(row.navigation, row.when), row.download);
    // One click, one navigation.
    EXPECT_FALSE(clicks.is_download(row.navigation, row.when));
  }
}

TEST(DownloadLinks, TheLatestClickReplacesAnEarlierOne) {
  using desktop::DownloadLinkClicks;
  const auto t0 = DownloadLinkClicks::Clock::now();
  DownloadLinkClicks clicks;
  clicks.clicked("https://outside.example/first", t0);
  // Not this one's navigation: the click stays for its own.
  EXPECT_FALSE(clicks.is_download("https://outside.example/elsewhere", t0));
  EXPECT_TRUE(clicks.is_download("https://outside.example/first", t0));
  // The match above used the click up, so the first address is clicked again before the second
  // replaces it.
  clicks.clicked("https://outside.example/first", t0);
  clicks.clicked("https://outside.example/second", t0);
  EXPECT_FALSE(clicks.is_download("https://outside.example/first", t0));
  EXPECT_TRUE(clicks.is_download("https://outside.example/second", t0));
  clicks.clicked("https://outside.example/third", t0);
  // A click whose address does not parse still displaces the one before it.
  clicks.clicked("not an address", t0);
  EXPECT_FALSE(clicks.is_download("https://outside.example/third", t0));
}

// The limit in the script has to be the same max_address_bytes that DownloadLinkClicks applies, or
// the page and the C++ side would disagree on which addresses are too long. No '@' may appear
// anywhere in the finished script, not even in a script comment.
TEST(DownloadLinks, TheScriptCarriesTheBound) {
  const std::string script = desktop::download_links_script();
  EXPECT_EQ(script.find('@'), std::string::npos);
  EXPECT_NE(script.find("const maxAddressLength = " +
                        std::to_string(desktop::DownloadLinkClicks::max_address_bytes) + ";"),
            std::string::npos);
}

}  // namespace
}  // namespace shell
