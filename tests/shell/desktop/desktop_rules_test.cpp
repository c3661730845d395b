/*
 * Checks four small rules of the desktop shell as tables of inputs and expected results: dark or
 * light appearance, spelling languages, the wait before a crashed page reloads, and the page shown
 * meanwhile. The rules get their input as plain arguments, including the time of a death, so no
 * portal, toolkit or real waiting is involved. The reload rule is the one that carries state from
 * call to call, so its steps must run in time order on one object. The other checks are
 * independent of each other.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/desktop/color_scheme.hpp"
#include "shell/desktop/crash_reload.hpp"
#include "shell/desktop/page_stopped.hpp"
#include "shell/desktop/spelling_languages.hpp"

namespace {

using shell::desktop::appearance_is_dark;
using shell::desktop::color_scheme_from_portal;
using shell::desktop::ColorScheme;

TEST(Appearance, PortalValueDecidesAndNoPreferenceOrNoPortalKeepsTheToolkitsChoice) {
  struct Case {
    std::optional<std::uint32_t> portal;  // none: no portal answered
    bool toolkit_dark;
    bool dark;
  };
  const Case cases[] = {
      {1, false, true},
      {1, true, true},
      {2, true, false},
      {2, false, false},
      {0, true, true},
      {0, false, false},
      {std::nullopt, true, true},
      {std::nullopt, false, false},
      // Values the portal does not define are no preference.
      {3, false, false},
      {3, true, true},
      {0xFFFFFFFFu, true, true},
  };
  for (const Case& c : cases) {
    // Left empty when no portal answered. Any number goes through the conversion first, so 0, 3
    // and 0xFFFFFFFF must come out of it as no preference and end, like the empty case, in
    // toolkit_dark.
    std::optional<ColorScheme> scheme;
    if (c.portal) scheme = color_scheme_from_portal(*c.portal);
    EXPECT_EQ(appearance_is_dark(scheme, c.toolkit_dark), c.dark)
        << "portal " << (c.portal ? std::to_string(*c.portal) : "none") << ", toolkit "
        << c.toolkit_dark;
  }
}

TEST(SpellingLanguages, FromGlibsLocaleListInOrderOncePlainCodesOnly) {
  using shell::desktop::spelling_languages;
  using V = std::vector<std::string>;
  struct Case {
    std::vector<std::string_view> names;
    V languages;
  };
  // The results keep the order of the input and hold a code once, however many spellings of it the
  // list has: en_US.UTF-8 and en_US together give one en_US. C and POSIX give nothing, and an
  // empty list is valid input.
  const Case cases[] = {
      {{"en_US.UTF-8", "en_US", "en.UTF-8", "en", "C.UTF-8", "C"}, V{"en_US", "en"}},
      // LANGUAGE=de_AT:fr with a modifier on the way.
      {{"de_AT.UTF-8@euro", "de_AT@euro", "de_AT", "de", "fr", "C"}, V{"de_AT", "de", "fr"}},
      {{"C.UTF-8", "C"}, V{}},
      {{"POSIX"}, V{}},
      {{}, V{}},
      {{"es_419", "es"}, V{"es_419", "es"}},
      // Not language codes: nothing a dictionary could be named by.
      {{"", ".", "@", "e", "english", "EN", "en_", "en_U", "en_USAA", "../../x", "en/US",
        "en_US/../x"},
       V{}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(spelling_languages(c.names), c.languages);
  }
}

TEST(SpellingLanguages, ALongListIsCut) {
  std::vector<std::string> names;
  // Makes 26 * 26 = 676 different, well-formed two-letter codes, so neither the form check nor the
  // removal of repeats can shorten the list; only the limit can.
  for (char a = 'a'; a <= 'z'; ++a) {
    for (char b = 'a'; b <= 'z'; ++b) names.push_back(std::string{a, b});
  }
  // The views point into the strings of names, so they are made once names is complete: growing
  // the vector later would move the strings and leave the views dangling.
  std::vector<std::string_view> views(names.begin(), names.end());
  const auto languages = shell::desktop::spelling_languages(views);
  ASSERT_EQ(languages.size(), shell::desktop::max_spelling_languages);
  // The cut drops the end of the list and keeps the first, most preferred entries.
  EXPECT_EQ(languages.front(), "aa");
}

TEST(CrashReload, AtOnceThenLaterEachTimeWhileDeathsGoOn) {
  using shell::desktop::CrashReloadRule;
  using std::chrono::seconds;
  const CrashReloadRule::Clock::time_point t0{seconds{1000}};
  struct Step {
    seconds at;    // the death, from t0
    seconds wait;  // before the page loads again
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  // A row of deaths waits 0, 5, 10, 20, 40, 80, 160 seconds, and the next doubling, 320, is held
  // at 300. Quiet time counts from when the page was due back, not from its death: a death at 20
  // with a wait of 10 is due at 30, so one at 90 comes 60 seconds later and starts again at 0. A
  // death at 59 with a wait of 5 is due at 64, so one at 123 is 59 seconds on and still waits 10.
  const Case cases[] = {
      {"a single death reloads at once", {{seconds{0}, seconds{0}}}},
      {"a page that dies as it loads comes back later each time, up to five minutes",
       {{seconds{0}, seconds{0}},
        {seconds{1}, seconds{5}},
        {seconds{7}, seconds{10}},
        {seconds{18}, seconds{20}},
        {seconds{39}, seconds{40}},
        {seconds{80}, seconds{80}},
        {seconds{161}, seconds{160}},
        {seconds{322}, seconds{300}},
        {seconds{623}, seconds{300}},
        {seconds{924}, seconds{300}}}},
      {"a death while the page is still away counts in the row",
       {{seconds{0}, seconds{0}}, {seconds{1}, seconds{5}}, {seconds{2}, seconds{10}}}},
      {"a page that ran a minute after it was due back starts a new row",
       {{seconds{0}, seconds{0}},
        {seconds{10}, seconds{5}},
        {seconds{20}, seconds{10}},
        {seconds{90}, seconds{0}},
        {seconds{91}, seconds{5}}}},
      {"59 seconds after it was due back is still the same row",
       {{seconds{0}, seconds{0}}, {seconds{59}, seconds{5}}, {seconds{123}, seconds{10}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The rule remembers earlier deaths, so each case needs a fresh one.
    CrashReloadRule rule;
    for (const Step& step : c.steps) {
      EXPECT_EQ(rule.wait_after_crash(t0 + step.at), step.wait) << "at " << step.at.count();
    }
  }
}

TEST(PageStopped, SaysWhenThePageComesBackAndEscapesTheAddress) {
  using shell::desktop::page_stopped_html;
  using std::chrono::seconds;
  // The address holds all of the characters that matter in HTML text and quoted attributes: both
  // quotes, both angle brackets and the ampersand.
  const std::string page =
      page_stopped_html("https://app.example/?q=\"><script>alert(1)</script>&x='y'", seconds{10});
  EXPECT_NE(page.find("<h1>The page stopped</h1>"), std::string::npos);
  EXPECT_NE(page.find("in 10 seconds."), std::string::npos);
  EXPECT_NE(page.find(">Reload now</button>"), std::string::npos);
  EXPECT_NE(page.find("data-address=\"https://app.example/?q=&quot;&gt;&lt;script&gt;alert(1)&lt;/"
                      "script&gt;&amp;x=&#39;y&#39;\""),
            std::string::npos);
  EXPECT_EQ(page.find("<script>alert"), std::string::npos);
  EXPECT_EQ(page.find("{{"), std::string::npos) << "every slot filled";
  // The address is filled in last: a slot written in it stays text.
  EXPECT_NE(page_stopped_html("https://app.example/{{script}}", seconds{5}).find("/{{script}}\""),
            std::string::npos);
  // Whole minutes are said in minutes, with a singular for one; anything else stays in seconds, so
  // 90 is not rounded to a minute or two.
  for (const auto& [wait, said] :
       {std::pair{seconds{1}, "in 1 second."}, std::pair{seconds{40}, "in 40 seconds."},
        std::pair{seconds{60}, "in 1 minute."}, std::pair{seconds{300}, "in 5 minutes."},
        std::pair{seconds{90}, "in 90 seconds."}}) {
    EXPECT_NE(page_stopped_html("https://app.example/", wait).find(said), std::string::npos)
        << said;
  }
}

}  // namespace
