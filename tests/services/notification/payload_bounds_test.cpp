// Bounds on a page's notification before it reaches the desktop.
#include "services/notification/payload_bounds.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "shell/notification/notification_center.hpp"

namespace {

using namespace services::notification;

// Feeds strings, sound names and whole notifications through cut_utf8, is_sound_name and bounded,
// and holds the results against the max_ constants. The earlier tests take the two helpers alone.
// The later ones pass a shell::DesktopNotification through bounded, where an over-long title, body
// or label comes out shortened, surplus buttons are gone and an unacceptable sound is absent. The
// tests share no state, so their order does not matter.
TEST(PayloadBounds, CutsOnlyBetweenWholeCharacters) {
  struct Case {
    std::string text;
    std::size_t max;
    std::string expected;
  };
  const std::string euro = "\xE2\x82\xAC";      // 3 bytes
  const std::string face = "\xF0\x9F\x98\x80";  // 4 bytes
  // With a limit of 5, "ab" plus the 4-byte face would need 6 bytes, so the cut falls back to 2
  // rather than keep part of a character. Two faces at limit 7 leave 4 bytes for the same reason.
  const Case cases[] = {
      {"abc", 3, "abc"},      {"abcd", 3, "abc"},
      {"a" + euro, 3, "a"},   {"a" + euro, 4, "a" + euro},
      {"ab" + face, 5, "ab"}, {face + face, 7, face},
      {face, 0, ""},          {"", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(cut_utf8(c.text, c.max), c.expected);
  }
}

// What is cut is kept for the run (button labels of action types, event
// records): the text that is left must not hold the old buffer.
TEST(PayloadBounds, ACutTextHoldsOnlyWhatIsLeft) {
  // The input is 4 MiB, so a cut that merely shortened the string in place would keep that
  // capacity and fail the check below.
  const std::string cut = cut_utf8(std::string(std::size_t{4} << 20, 'x'), max_button_label_bytes);
  EXPECT_EQ(cut.size(), max_button_label_bytes);
  // Capacity may be rounded up beyond the size, so this asks for a small buffer, not an exact one.
  EXPECT_LT(cut.capacity(), std::size_t{4096});
}

TEST(PayloadBounds, SystemSoundNamesAreSoundsAndNothingPathLike) {
  // macOS's own sounds and the user's, freedesktop theme names, the default.
  for (std::string_view sound : {"Glass", "Ping", "Submarine", "Sosumi", "Door Bell", "Glass.aiff",
                                 "my_sound 2", "message-new-instant", "bell", "x", "a.b-2", "0",
                                 "Bell", "NSUserNotificationDefaultSoundName"}) {
    EXPECT_TRUE(is_sound_name(sound)) << sound;
  }
  // Dot, hyphen, underscore and space are accepted inside a name above but refused here at its
  // start. The last entry gives its length, 3, because a view made from the plain literal would
  // end before the NUL.
  const std::string_view unsound[] = {"",
                                      "../../../../etc/passwd",
                                      "/usr/share/sounds/x.oga",
                                      "~/Library/Sounds/x",
                                      "..",
                                      ".hidden",
                                      "-x",
                                      "--help",
                                      " Glass",
                                      "Glass ",
                                      "_x",
                                      "a/b",
                                      "a\\b",
                                      "file:///x",
                                      "a:b",
                                      "a\tb",
                                      "a\nb",
                                      "caf\xC3\xA9",
                                      std::string_view("a\0b", 3)};
  for (std::string_view sound : unsound) {
    EXPECT_FALSE(is_sound_name(sound)) << sound;
  }
  EXPECT_TRUE(is_sound_name(std::string(max_sound_name_bytes, 'a')));
  EXPECT_FALSE(is_sound_name(std::string(max_sound_name_bytes + 1, 'a')));
  std::string spaced(max_sound_name_bytes, 'a');
  // A space at the end of a name is refused, so index 100 must be an inner one:
  // max_sound_name_bytes has to be at least 102 for this check to hold.
  spaced[100] = ' ';
  EXPECT_TRUE(is_sound_name(spaced));
}

TEST(PayloadBounds, AnAdmittedSoundNameIsHandedOnAsItIs) {
  for (std::string_view sound : {"Glass", "Door Bell", "message-new-instant"}) {
    shell::DesktopNotification shown =
        bounded({.title = "t", .body = "", .sound = std::string(sound), .buttons = {}});
    EXPECT_EQ(shown.sound, std::string(sound));
  }
  EXPECT_FALSE(bounded({.title = "t", .body = "", .sound = "a/b", .buttons = {}}).sound);
}

TEST(PayloadBounds, AHugeNotificationIsCutToTheBounds) {
  shell::DesktopNotification huge{.title = std::string(20 << 20, 't'),
                                  .body = std::string(20 << 20, 'b'),
                                  .sound = "../../../../etc/passwd",
                                  .buttons = {}};
  for (int i = 0; i < 20000; ++i) {
    // The id is the button's index, which lets the check on back() tell which buttons were kept:
    // the first max_buttons, in order.
    huge.buttons.push_back({std::to_string(i), std::string(1000, 'l')});
  }
  auto shown = bounded(std::move(huge));
  EXPECT_EQ(shown.title.size(), max_title_bytes);
  EXPECT_EQ(shown.body.size(), max_body_bytes);
  EXPECT_FALSE(shown.sound);
  ASSERT_EQ(shown.buttons.size(), max_buttons);
  EXPECT_EQ(shown.buttons.back().id, std::to_string(max_buttons - 1));
  EXPECT_EQ(shown.buttons.front().label.size(), max_button_label_bytes);
}

TEST(PayloadBounds, ANotificationWithinTheBoundsIsUnchanged) {
  shell::DesktopNotification small{.title = "Hi",
                                   .body = "there",
                                   .sound = "NSUserNotificationDefaultSoundName",
                                   .buttons = {{"a", "A"}, {"b", "B"}}};
  // Passed without std::move, because small is compared with the result afterwards.
  auto shown = bounded(small);
  EXPECT_EQ(shown.title, small.title);
  EXPECT_EQ(shown.body, small.body);
  EXPECT_EQ(shown.sound, small.sound);
  EXPECT_EQ(shown.buttons.size(), 2u);
}

}  // namespace
