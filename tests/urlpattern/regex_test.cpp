// The ECMAScript-on-ICU engine: cases where the two engines' native
// behaviour differs and the translation must give ECMAScript's answer.
#include "urlpattern/regex.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using urlpattern::Regex;

struct MatchRow {
  const char* source;
  const char* input;
  bool matches;
};

TEST(EcmaScriptRegex, MatchesAsEcmaScriptWould) {
  const MatchRow rows[] = {
      // \d \w \s \b are ASCII-only in ECMAScript, Unicode-wide in ICU.
      {"^\\d$", "7", true},
      {"^\\d$", "\xD9\xA3", false},  // ARABIC-INDIC DIGIT THREE
      {"^\\w$", "\xC3\xA9", false},  // "é"
      {"^\\W$", "\xC3\xA9", true},
      {"^a\\b", "a\xC3\xA9", true},     // "é" is not a word character here
      {"^\\s$", "\xC2\x85", false},     // NEXT LINE is Unicode space, not ECMAScript's
      {"^\\s$", "\xE3\x80\x80", true},  // IDEOGRAPHIC SPACE
      // "$" is the end of input; ICU's also matches before a final newline.
      {"^a$", "a\n", false},
      {"^a$", "a", true},
      // "." stops only at ECMAScript's line terminators.
      {"^.$", "\n", false},
      {"^.$", "\xC2\x85", true},  // NEXT LINE is no terminator in ECMAScript
      {"^(?s:.)$", "\n", true},
      // "v"-flag classes: set operations and nesting.
      {"^[[a-z]--a]$", "b", true},
      {"^[[a-z]--a]$", "a", false},
      {"^[\\d&&[0-1]]$", "1", true},
      {"^[\\d&&[0-1]]$", "2", false},
      {"^[^[ab]c]$", "d", true},
      {"^[^[ab]c]$", "c", false},
      {"^[]$", "", false},
      {"^[^]$", "x", true},
      // Literal text that is syntax in ICU stays literal.
      {"^[:alpha:]$", "a", true},  // a class of ':', 'a', 'l', 'p', 'h'
      {"^[:alpha:]$", "b", false},
      {"^a#b c$", "a#b c", true},
      // Groups, back references, modifiers, lookarounds, unicode escapes.
      {"^(?<x>ab)\\k<x>$", "abab", true},
      {"^(?<x>ab)\\k<x>$", "abba", false},
      {"^(a)\\1$", "aa", true},
      {"^(?i:a)b$", "Ab", true},
      {"^(?i:a)b$", "AB", false},
      {"^(?<=^)a(?=b)b$", "ab", true},
      {"^\\u{1F600}$", "\xF0\x9F\x98\x80", true},
      {"^\\uD83D\\uDE00$", "\xF0\x9F\x98\x80", true},
      {"^\\p{Script=Greek}+$", "\xCE\xB1\xCE\xB2", true},
      {"^\\x41\\cJ$", "A\n", true},
  };
  for (const MatchRow& row : rows) {
    const auto regex = Regex::compile(row.source, false);
    ASSERT_TRUE(regex) << row.source << ": " << regex.error().reason;
    EXPECT_EQ(regex->test(row.input), row.matches) << row.source << " on \"" << row.input << "\"";
  }
}

// Syntax that ECMAScript rejects under the "v" flag, including what ICU
// would happily accept with its own meaning.
TEST(EcmaScriptRegex, RejectsWhatEcmaScriptRejects) {
  const char* const rejected[] = {
      "\\H",       // ICU: not horizontal space
      "(?R)",      // recursion
      "(?>a)",     // ICU atomic group
      "(?#note)",  // ICU comment
      "\\Qa\\E",   // ICU quoting
      "\\m",       // identity escape of a letter
      "\\-",       // "-" may be escaped only inside a class
      "a{",        // lone brace
      "a}",
      "]",
      "a**",     // nothing to repeat
      "(?=a)*",  // quantified lookahead
      "[(]",     // class syntax characters must be escaped under "v"
      "[a&&&b]",
      "[a-\\d]",
      "[z-a]",
      "a{3,2}",
      "\\2(a)",  // back reference to a group that does not exist
      "\\k<y>(?<x>a)",
      "(?<x>a)(?<x>b)",
      "(?i-i:a)",
      "(?-:a)",
      "(a",
      "a)",
      "\\q{abc}",  // "v"-flag string literals: not supported by ICU
  };
  for (const char* source : rejected) {
    EXPECT_FALSE(Regex::compile(source, false)) << source;
  }
}

TEST(EcmaScriptRegex, CapturesFollowEcmaScriptForSkippedGroups) {
  const auto regex = Regex::compile("^(a)?(.*)?(b)$", false);
  ASSERT_TRUE(regex);
  const auto captures = regex->exec("b");
  ASSERT_TRUE(captures);
  ASSERT_EQ(captures->size(), 3u);
  EXPECT_EQ((*captures)[0], std::nullopt);  // did not take part
  EXPECT_EQ((*captures)[1], std::nullopt);  // an empty optional repetition does not count
  EXPECT_EQ((*captures)[2], "b");
}

TEST(EcmaScriptRegex, IgnoreCase) {
  const auto regex = Regex::compile("^caf\\u00e9$", true);
  ASSERT_TRUE(regex);
  EXPECT_TRUE(regex->test("CAF\xC3\x89"));
}

// Catastrophic backtracking ends at the engine's time limit as a non-match
// instead of holding a bridge thread.
TEST(EcmaScriptRegex, RunawayBacktrackingIsNoMatch) {
  const auto regex = Regex::compile("^(a+)+$", false);
  ASSERT_TRUE(regex);
  EXPECT_FALSE(regex->test(std::string(64, 'a') + "!"));
  EXPECT_TRUE(regex->test(std::string(64, 'a')));
}

TEST(EcmaScriptRegex, DeepNestingIsAnErrorNotACrash) {
  const std::string deep = std::string(100000, '(') + std::string(100000, ')');
  EXPECT_FALSE(Regex::compile(deep, false));
  const std::string deep_class = std::string(100000, '[') + std::string(100000, ']');
  EXPECT_FALSE(Regex::compile(deep_class, false));
}

}  // namespace
