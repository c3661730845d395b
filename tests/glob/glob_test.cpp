#include "glob/glob.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
  const char* pattern;
  const char* label;
  bool matches;
};

// Each row is one property of the label globs used by the access rules.
constexpr Case kCases[] = {
    // A plain label names exactly one window.
    {"main", "main", true},
    {"main", "main2", false},
    {"main", "mai", false},
    {"main", "Main", false},
    {"main", "", false},
    {"", "", true},
    {"", "main", false},
    // "*" is any run, including none, anywhere in the label.
    {"*", "", true},
    {"*", "anything at all", true},
    {"main*", "main", true},
    {"main*", "main-2", true},
    {"main*", "xmain", false},
    {"*-view", "chat-view", true},
    {"*-view", "chat-view2", false},
    {"a*b*c", "aXbYc", true},
    {"a*b*c", "abcbc", true},
    {"a*b*c", "acb", false},
    {"**", "x", true},
    // "?" is exactly one character, counted in code points.
    {"?", "a", true},
    {"?", "", false},
    {"?", "ab", false},
    {"m?in", "main", true},
    {"?", "\xC3\xA9", true},  // "é" is one character, two bytes
    // Sets, ranges and their negation.
    {"win[0-9]", "win7", true},
    {"win[0-9]", "winx", false},
    {"win[0-9]", "win10", false},
    {"[abc]", "b", true},
    {"[abc]", "d", false},
    {"[!abc]", "d", true},
    {"[!abc]", "a", false},
    {"[^a-c]", "z", true},
    {"[^a-c]", "b", false},
    {"[]]", "]", true},  // "]" first in a set is a member
    {"[!]]", "x", true},
    {"[!]]", "]", false},
    {"[a-]", "-", true},  // "-" last in a set is a member
    {"[-a]", "-", true},
    {"[a\\]]", "]", true},  // escaped "]" inside a set
    {"[", "[", true},       // never closed: a literal "["
    {"[ab", "[ab", true},
    {"[ab", "a", false},
    // "\" takes the next character literally.
    {"\\*", "*", true},
    {"\\*", "x", false},
    {"\\?", "?", true},
    {"\\?", "a", false},
    {"\\[a]", "[a]", true},
    {"a\\", "a\\", true},  // a trailing "\" stands for itself
};

TEST(LabelGlob, Table) {
  for (const Case& c : kCases) {
    EXPECT_EQ(glob::matches(c.pattern, c.label), c.matches)
        << "pattern \"" << c.pattern << "\" label \"" << c.label << "\"";
  }
}

// Backtracking over many stars must stay cheap: a naive recursive matcher
// takes exponential time on this pair.
TEST(LabelGlob, ManyStarsDoNotBlowUp) {
  const std::string pattern(std::string(30, '*').append("b"));
  std::string pattern_many;
  for (int i = 0; i < 30; ++i) pattern_many += "a*";
  pattern_many += "b";
  const std::string text(200, 'a');
  EXPECT_FALSE(glob::matches(pattern, text));
  EXPECT_FALSE(glob::matches(pattern_many, text));
  EXPECT_TRUE(glob::matches(pattern_many, text + "b"));
}

}  // namespace
