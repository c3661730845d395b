/*
 * Checks UrlPattern from the caller's side: create() turns a string or an Init into a pattern or
 * an error with a reason, and test() and exec() then match addresses against it. The tests assert
 * that creation succeeded before they use the pattern, since a failed result holds only the error.
 * Tables of rows cover accepted and refused input, and the later tests cover normalised pattern
 * strings, ill-formed text and one pattern shared by several threads.
 */
#include "urlpattern/url_pattern.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "urlpattern/messages.hpp"

namespace {

using urlpattern::Init;
using urlpattern::UrlPattern;

// The remote-origin grant of the page command bridge: the hosted
// application's address followed by "*".
TEST(UrlPattern, HostedApplicationGrant) {
  const auto pattern = UrlPattern::create("https://app.veltrano.ai/*");
  ASSERT_TRUE(pattern) << pattern.error().reason;
  struct Row {
    const char* address;
    bool matches;
  };
  // Several of the false rows hold the granted address as a substring, in the path, in the query,
  // in the user info or as the front of a longer host. They fail because parsed components are
  // compared, not the raw text. An address that does not parse is a plain non-match.
  const Row rows[] = {
      {"https://app.veltrano.ai/chat?x#y", true},
      {"https://app.veltrano.ai/", true},
      {"https://app.veltrano.ai", true},           // the parser supplies the "/"
      {"https://APP.Veltrano.AI/chat", true},      // hosts are compared canonicalised
      {"https://app.veltrano.ai:443/chat", true},  // the default port is no port
      {"https://app.veltrano.ai:8443/", false},
      {"http://app.veltrano.ai/", false},
      {"wss://app.veltrano.ai/", false},
      {"https://evil.ai/https://app.veltrano.ai/", false},
      {"https://app.veltrano.ai.evil.ai/", false},
      {"https://app.veltrano.ai@evil.ai/", false},  // that host is evil.ai
      {"https://evil.ai/?u=https://app.veltrano.ai/", false},
      {"not a url", false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(pattern->test(row.address), row.matches) << row.address;
  }
}

TEST(UrlPattern, ExecReportsNamedAndNumberedGroups) {
  // ":tenant" ends at the dot, which cannot be part of a name. Only unnamed groups are numbered,
  // so the final "*" is "0" although ":id" comes before it in the pathname.
  const auto pattern = UrlPattern::create("https://:tenant.veltrano.ai/chat/:id(\\d+)/*");
  ASSERT_TRUE(pattern) << pattern.error().reason;
  EXPECT_TRUE(pattern->has_regexp_groups());
  const auto result = pattern->exec("https://acme.veltrano.ai/chat/42/files/a.txt");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->hostname.groups.at("tenant"), "acme");
  EXPECT_EQ(result->pathname.groups.at("id"), "42");
  EXPECT_EQ(result->pathname.groups.at("0"), "files/a.txt");
  EXPECT_FALSE(pattern->test("https://acme.veltrano.ai/chat/x42/files"));
}

TEST(UrlPattern, IgnoreCaseOption) {
  urlpattern::Options options;
  options.ignore_case = true;
  const auto pattern = UrlPattern::create("https://example.com/Docs/*", std::nullopt, options);
  ASSERT_TRUE(pattern);
  EXPECT_TRUE(pattern->test("https://example.com/docs/x"));
  EXPECT_TRUE(pattern->test("https://example.com/DOCS/x"));
  // Case matters in a pathname unless the option is set, so the address accepted above is refused
  // here.
  const auto strict = UrlPattern::create("https://example.com/Docs/*");
  ASSERT_TRUE(strict);
  EXPECT_FALSE(strict->test("https://example.com/docs/x"));
}

TEST(UrlPattern, RejectsMalformedPatternsWithAReason) {
  struct Row {
    const char* pattern;
    std::string_view reason;
  };
  // The two regex rows fail at different stages: "(a" never closes its group, while "([a-)" closes
  // it and leaves "[a-", which does not compile. Port 99999 is above the 16-bit limit of 65535.
  const Row rows[] = {
      {"/relative/without/base", urlpattern::messages::base_url_required},
      {"https://example.com/:id/:id", urlpattern::messages::duplicate_name},
      {"https://example.com/{unclosed", urlpattern::messages::unexpected_token},
      {"https://example.com/(a", urlpattern::messages::bad_regexp_group},
      {"https://exa mple.com/", urlpattern::messages::invalid_hostname},
      {"https://example.com:99999/", urlpattern::messages::invalid_port},
      {"https://example.com/([a-)", urlpattern::messages::invalid_regex},
  };
  for (const Row& row : rows) {
    const auto pattern = UrlPattern::create(row.pattern);
    ASSERT_FALSE(pattern) << row.pattern;
    EXPECT_EQ(pattern.error().reason, row.reason) << row.pattern;
  }
}

TEST(UrlPattern, InitMatchingAndBaseUrls) {
  Init init;
  init.pathname = "/api/*";
  init.base_url = "https://app.veltrano.ai/ignored?q#h";
  const auto pattern = UrlPattern::create(init);
  ASSERT_TRUE(pattern);
  EXPECT_EQ(pattern->hostname(), "app.veltrano.ai");
  EXPECT_EQ(pattern->search(), "*");  // later components are not inherited
  EXPECT_TRUE(pattern->test("https://app.veltrano.ai/api/v1?x"));
  // "v1" resolves against the base to /api/v1, which the pattern's pathname accepts.
  EXPECT_TRUE(pattern->test("v1", "https://app.veltrano.ai/api/"));
  EXPECT_FALSE(pattern->test("v1", "not a base"));

  Init input;
  input.pathname = "/api/v1";
  input.base_url = "https://app.veltrano.ai/";
  EXPECT_TRUE(pattern->test(input));
  input.base_url = "::";  // an unparsable base makes the input not match
  EXPECT_FALSE(pattern->test(input));
}

// A normalised pattern string must build the same pattern again. Text
// that canonicalises to nothing (newlines in a pathname) once glued two
// wildcards into "**+", which does not parse (found by fuzzing).
TEST(UrlPattern, PatternStringsBuildTheSamePatternAgain) {
  struct Row {
    const char* pathname;
    const char* normalised;
  };
  // In the first row the newline vanishes and two wildcards meet, so the second is written "(.*)"
  // to keep its "+" apart from the first. In the last row the braces stay, because without them
  // ":a" and "b" would read as one name, ":ab".
  const Row rows[] = {
      {"a*\n*+", "a*(.*)+"},           {"a{\n}?b", "ab"},    {"/:id\n:x", "/:id:x"},
      {"/(.*)/(\\d+)?", "/*/(\\d+)?"}, {"/{:a}b", "/{:a}b"},
  };
  for (const Row& row : rows) {
    Init init;
    init.pathname = row.pathname;
    const auto first = UrlPattern::create(init);
    ASSERT_TRUE(first) << row.pathname;
    EXPECT_EQ(first->pathname(), row.normalised) << row.pathname;
    init.pathname = first->pathname();
    const auto second = UrlPattern::create(init);
    ASSERT_TRUE(second) << row.normalised;
    EXPECT_EQ(second->pathname(), first->pathname());
  }
}

// Text that is not UTF-8 reaches the library as a page's string would:
// each maximal subpart of an ill-formed sequence is one U+FFFD.
TEST(UrlPattern, IllFormedUtf8IsReplacedNotTrusted) {
  // The length 22 is 21 ASCII characters and the one bad byte. The expected "%EF%BF%BD" is U+FFFD
  // in UTF-8, percent-encoded.
  const auto pattern = UrlPattern::create(std::string("https://example.com/a\xFF", 22));
  ASSERT_TRUE(pattern);
  EXPECT_EQ(pattern->pathname(), "/a%EF%BF%BD");
  EXPECT_TRUE(pattern->test(std::string("https://example.com/a\xFF", 22)));
}

// The access rules share one pattern among the bridge's worker threads.
TEST(UrlPattern, ConcurrentMatchingOnOneSharedPattern) {
  const auto pattern = UrlPattern::create("https://app.veltrano.ai/:section/*");
  ASSERT_TRUE(pattern);
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 500; ++i) {
        // The text differs for each thread and round, for example "s2007" for t = 2 and i = 7, so
        // a group captured by another thread's match would show as a wrong value.
        const std::string section = "s" + std::to_string(t * 1000 + i);
        const auto r = pattern->exec("https://app.veltrano.ai/" + section + "/x");
        if (!r || r->pathname.groups.at("section") != section) ++wrong;
        if (pattern->test("http://app.veltrano.ai/" + section + "/x")) ++wrong;
      }
    });
  }
  // The threads hold references to the pattern and the counter, so they must end before either
  // goes out of scope and before the total is read.
  for (auto& th : threads) th.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
