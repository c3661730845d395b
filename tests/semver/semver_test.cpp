#include "semver/semver.hpp"

#include <gtest/gtest.h>

#include <compare>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Ids = std::vector<std::string>;

struct ValidCase {
  std::string_view text;
  std::uint64_t major, minor, patch;
  Ids pre_release, build;
};

TEST(SemverParse, AcceptsValidTextsAndPrintsThemBackUnchanged) {
  const ValidCase cases[] = {
      {"1.0.1", 1, 0, 1, {}, {}},
      {"0.0.0", 0, 0, 0, {}, {}},
      {"10.20.30", 10, 20, 30, {}, {}},
      {"1.2.3-alpha.1", 1, 2, 3, {"alpha", "1"}, {}},
      {"1.2.3+build.5", 1, 2, 3, {}, {"build", "5"}},
      {"1.2.3-rc.1+build.5", 1, 2, 3, {"rc", "1"}, {"build", "5"}},
      // Hyphens inside identifiers, and identifiers made only of hyphens.
      {"1.0.0-x-y-z.--", 1, 0, 0, {"x-y-z", "--"}, {}},
      // A hyphen after "+" is part of the build, not a pre-release marker.
      {"1.0.0+21AF26D3----117B344092BD", 1, 0, 0, {}, {"21AF26D3----117B344092BD"}},
      // Leading zeros are fine in build identifiers and in alphanumeric ones.
      {"1.0.0-alpha+001", 1, 0, 0, {"alpha"}, {"001"}},
      {"1.0.0-0A.0", 1, 0, 0, {"0A", "0"}, {}},
      {"18446744073709551615.0.18446744073709551615", UINT64_MAX, 0, UINT64_MAX, {}, {}},
      // Pre-release numbers have no upper limit.
      {"1.0.0-99999999999999999999999", 1, 0, 0, {"99999999999999999999999"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto version = semver::parse(c.text);
    ASSERT_TRUE(version.has_value()) << version.error().reason;
    EXPECT_EQ(version->major, c.major);
    EXPECT_EQ(version->minor, c.minor);
    EXPECT_EQ(version->patch, c.patch);
    EXPECT_EQ(version->pre_release, c.pre_release);
    EXPECT_EQ(version->build, c.build);
    EXPECT_EQ(version->to_string(), c.text);
  }
}

struct InvalidCase {
  std::string_view text;
  std::string_view reason_part;  // must appear in the reason
};

TEST(SemverParse, RejectsInvalidTextsSayingWhy) {
  using namespace std::string_view_literals;
  const InvalidCase cases[] = {
      {"", "three numbers"},
      {"1", "three numbers"},
      {"1.2", "three numbers"},
      {"1.2.3.4", "three numbers"},
      {"1..3", "not a decimal number: ''"},
      {"v1.2.3", "not a decimal number: 'v1'"},
      {" 1.2.3", "not a decimal number"},
      {"1.2.3 ", "not a decimal number: '3 '"},
      {"1.2.+3", "not a decimal number: ''"},
      {"-1.2.3", "three numbers"},
      {"01.2.3", "leading zero: '01'"},
      {"1.00.3", "leading zero: '00'"},
      {"1.2.03", "leading zero: '03'"},
      {"18446744073709551616.0.0", "too large"},
      {"1.2.3-", "empty identifier"},
      {"1.2.3+", "empty identifier"},
      {"1.2.3-alpha..1", "empty identifier"},
      {"1.2.3-alpha.", "empty identifier"},
      {"1.2.3+build..1", "empty identifier"},
      {"1.2.3-alpha+", "empty identifier"},
      {"1.2.3-01", "leading zero: '01'"},
      {"1.2.3-alpha.007", "leading zero: '007'"},
      {"1.2.3-alpha_beta", "letters, digits and hyphens: 'alpha_beta'"},
      {"1.2.3+a+b", "letters, digits and hyphens: 'a+b'"},
      {"1.2.3-\xc3\xa9t\xc3\xa9", "letters, digits and hyphens"},
      {"1.2.3-a\0b"sv, "letters, digits and hyphens"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    const auto version = semver::parse(c.text);
    ASSERT_FALSE(version.has_value()) << version->to_string();
    EXPECT_NE(version.error().reason.find(c.reason_part), std::string::npos)
        << version.error().reason;
  }
}

semver::Version v(std::string_view text) {
  auto version = semver::parse(text);
  EXPECT_TRUE(version.has_value()) << text;
  return version.value_or(semver::Version{});
}

// Every pair in each chain, not just neighbours, so that a comparison that is
// not transitive or not antisymmetric shows up.
TEST(SemverPrecedence, ChainsAreStrictlyIncreasing) {
  const std::vector<std::vector<std::string_view>> chains = {
      // The example from semver.org.
      {"1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta", "1.0.0-beta.2",
       "1.0.0-beta.11", "1.0.0-rc.1", "1.0.0"},
      // Core numbers compare as numbers, major first.
      {"0.0.9", "0.1.0", "0.9.0", "0.10.0", "1.0.0", "1.0.1", "1.2.0", "2.0.0", "10.0.0",
       "18446744073709551615.0.0"},
      // A pre-release lies below its own release but above the one before.
      {"1.0.0", "1.0.1-alpha", "1.0.1", "1.1.0-0", "1.1.0"},
      // Numbers before words; numbers by value at any length; words in ASCII order.
      {"1.0.0-2", "1.0.0-10", "1.0.0-99999999999999999999", "1.0.0-100000000000000000000",
       "1.0.0-Z", "1.0.0-a", "1.0.0-a-1", "1.0.0-b"},
  };
  for (const auto& chain : chains) {
    for (std::size_t i = 0; i < chain.size(); ++i) {
      for (std::size_t j = 0; j < chain.size(); ++j) {
        SCOPED_TRACE(std::string(chain[i]) + " vs " + std::string(chain[j]));
        const auto expected = i <=> j;
        EXPECT_EQ(v(chain[i]) <=> v(chain[j]), expected);
        EXPECT_EQ(v(chain[i]) < v(chain[j]), i < j);
      }
    }
  }
}

TEST(SemverPrecedence, BuildMetadataIsIgnoredButNotForgotten) {
  const auto plain = v("1.0.0");
  const auto built = v("1.0.0+20130313144700");
  const auto other = v("1.0.0+exp.sha.5114f85");
  EXPECT_EQ(plain <=> built, std::weak_ordering::equivalent);
  EXPECT_EQ(built <=> other, std::weak_ordering::equivalent);
  EXPECT_FALSE(plain < built || built < plain);
  // Equivalent in precedence, yet different versions.
  EXPECT_NE(plain, built);
  EXPECT_NE(built, other);
  EXPECT_EQ(built, v("1.0.0+20130313144700"));
  EXPECT_LT(v("1.0.0-rc.1+build.9"), v("1.0.0+build.1"));
}

}  // namespace
