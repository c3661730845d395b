#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "shell/desktop/color_scheme.hpp"
#include "shell/desktop/crash_reload.hpp"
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
  for (char a = 'a'; a <= 'z'; ++a) {
    for (char b = 'a'; b <= 'z'; ++b) names.push_back(std::string{a, b});
  }
  std::vector<std::string_view> views(names.begin(), names.end());
  const auto languages = shell::desktop::spelling_languages(views);
  ASSERT_EQ(languages.size(), shell::desktop::max_spelling_languages);
  EXPECT_EQ(languages.front(), "aa");
}

TEST(CrashReload, OnceThenNotWhileCrashesRepeatWithinAMinute) {
  using shell::desktop::CrashReloadRule;
  using std::chrono::seconds;
  const CrashReloadRule::Clock::time_point t0{seconds{1000}};
  struct Step {
    seconds at;
    bool reloads;
  };
  // Each death measured from the death before it, not from the first.
  const Step steps[] = {
      {seconds{0}, true},    // first death
      {seconds{5}, false},   // repeated: stop
      {seconds{30}, false},  // still repeating (25 s after the last)
      {seconds{90}, false},  // exactly a minute after the last: still a repetition
      {seconds{151}, true},  // quiet for over a minute: reload once more
      {seconds{152}, false},
  };
  CrashReloadRule rule;
  for (const Step& step : steps) {
    EXPECT_EQ(rule.reload_after_crash(t0 + step.at), step.reloads) << "at " << step.at.count();
  }
}

}  // namespace
