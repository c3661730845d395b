// Conformance with the web-platform-tests URL data: every case of
// urltestdata.json and toascii.json, and the IdnaTestV2.json cases, checked
// the way the browser tests check them through the URL API.
#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "url/url.hpp"
#include "wpt_data.hpp"

namespace {

using nlohmann::json;

std::optional<std::string> optional_string(const json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return std::nullopt;
  return it->get<std::string>();
}

// ---- urltestdata.json

struct UrlCase {
  size_t index = 0;
  json data;
};

std::vector<UrlCase> url_cases() {
  std::vector<UrlCase> cases;
  const json all = url_test::load_wpt_json("urltestdata.json");
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i].is_object()) cases.push_back({i, all[i]});
  }
  return cases;
}

// Checks one case; failures name the case so that one run reports them all.
void check_url_case(const UrlCase& test_case) {
  const json& c = test_case.data;
  const std::string input = c["input"].get<std::string>();
  const std::optional<std::string> base_text = optional_string(c, "base");
  SCOPED_TRACE("urltestdata.json #" + std::to_string(test_case.index) + " input: " + input +
               "  base: " + base_text.value_or("(none)"));

  std::optional<url::Url> base;
  if (base_text) {
    auto parsed_base = url::Url::parse(*base_text);
    ASSERT_TRUE(parsed_base.has_value()) << "every base in the data parses";
    base = *parsed_base;
  }
  const auto result = url::Url::parse(input, base ? &*base : nullptr);
  if (c.value("failure", false)) {
    EXPECT_FALSE(result.has_value()) << "parsed to " << result->href();
    if (!result) {
      EXPECT_FALSE(result.error().reason.empty());
    }
    return;
  }
  ASSERT_TRUE(result.has_value()) << "failed: " << result.error().reason;
  const url::Url& u = *result;
  EXPECT_EQ(u.href(), c["href"].get<std::string>());
  if (c.contains("origin")) {
    EXPECT_EQ(u.origin().serialize(), c["origin"].get<std::string>());
  }
  EXPECT_EQ(u.protocol(), c["protocol"].get<std::string>());
  EXPECT_EQ(u.username(), c["username"].get<std::string>());
  EXPECT_EQ(u.password(), c["password"].get<std::string>());
  EXPECT_EQ(u.host_port(), c["host"].get<std::string>());
  EXPECT_EQ(u.hostname(), c["hostname"].get<std::string>());
  EXPECT_EQ(u.port_string(), c["port"].get<std::string>());
  EXPECT_EQ(u.pathname(), c["pathname"].get<std::string>());
  EXPECT_EQ(u.search(), c["search"].get<std::string>());
  EXPECT_EQ(u.hash(), c["hash"].get<std::string>());

  // The serialisation must be a fixed point of the parser.
  const auto reparsed = url::Url::parse(u.href());
  ASSERT_TRUE(reparsed.has_value()) << reparsed.error().reason;
  EXPECT_EQ(reparsed->href(), u.href());
}

// One test over the whole file (not one per case): the data has ~900 cases
// and CTest would start a process for each.
TEST(UrlTestData, EveryCaseParsesLikeTheUrlApi) {
  const std::vector<UrlCase> cases = url_cases();
  ASSERT_GT(cases.size(), 800u);
  for (const UrlCase& c : cases) check_url_case(c);
}

// ---- Host cases (toascii.json, IdnaTestV2.json): the browser tests feed each
// input through the parser as the host of an https URL and through the host
// and hostname setters.

struct HostCase {
  size_t index = 0;
  std::string input;
  std::optional<std::string> output;
};

std::vector<HostCase> host_cases(const char* file) {
  std::vector<HostCase> cases;
  const json all = url_test::load_wpt_json(file);
  for (size_t i = 0; i < all.size(); ++i) {
    if (!all[i].is_object()) continue;
    cases.push_back({i, all[i]["input"].get<std::string>(), optional_string(all[i], "output")});
  }
  return cases;
}

// Returns a description of the first mismatch, or "" when the case passes.
std::string check_host_case(const HostCase& c, bool with_setters) {
  const auto parsed = url::Url::parse("https://" + c.input + "/x");
  if (!c.output) {
    if (parsed) return "expected failure, got " + parsed->href();
  } else {
    if (!parsed) return "failed (" + parsed.error().reason + "), expected " + *c.output;
    if (parsed->host_port() != *c.output || parsed->hostname() != *c.output ||
        parsed->pathname() != "/x" || parsed->href() != "https://" + *c.output + "/x") {
      return "got " + parsed->href() + ", expected host " + *c.output;
    }
  }
  if (!with_setters) return {};
  for (const bool use_host_setter : {true, false}) {
    auto u = url::Url::parse("https://x/x");
    if (use_host_setter) {
      u->set_host(c.input);
    } else {
      u->set_hostname(c.input);
    }
    const std::string got = use_host_setter ? u->host_port() : u->hostname();
    const std::string want = c.output.value_or("x");
    if (got != want) {
      return std::string(use_host_setter ? "host" : "hostname") + " setter gave " + got +
             ", expected " + want;
    }
  }
  return {};
}

TEST(ToAscii, EveryHostParsesAndSetsLikeTheUrlApi) {
  const std::vector<HostCase> cases = host_cases("toascii.json");
  ASSERT_GT(cases.size(), 50u);
  for (const HostCase& c : cases) {
    EXPECT_EQ(check_host_case(c, true), "") << "toascii.json #" << c.index << " input: " << c.input;
  }
}

// IdnaTestV2.json follows the newest Unicode release; the ICU on this system
// (Debian 12: ICU 72, Unicode 15.0) predates some of it. Cases that differ
// for that reason alone are listed here by input, with the reason. The test
// fails on any other mismatch, and on a listed case that starts passing (so
// the list shrinks as ICU is upgraded).
const std::map<std::string, std::string>& known_idna_differences() {
  // Ideographs of CJK Extension J (from U+323B0, added in Unicode 17.0):
  // valid in the current table, unassigned to ICU 72.
  static const std::string kNewIdeograph = "assigned in Unicode 17.0, unknown to ICU 72";
  static const std::map<std::string, std::string> known = {
      {"\U00032931"
       "20.\u97F3.\uA866"
       "1.",
       kNewIdeograph},
      {"\U00032B9A"
       "9\uA369\u17D3.ss",
       kNewIdeograph},
      {"\U00032B9A"
       "9\uA369\u17D3.SS",
       kNewIdeograph},
  };
  return known;
}

TEST(IdnaTestV2, CasesThatApplyToTheUrlStandardPass) {
  const std::vector<HostCase> cases = host_cases("IdnaTestV2.json");
  ASSERT_GT(cases.size(), 100u);
  size_t failed = 0;
  size_t skipped = 0;
  for (const HostCase& c : cases) {
    // The empty string cannot be given as a host through a URL ("https:///x"
    // has the host "x"); the browser tests skip it for the same reason.
    if (c.input.empty()) {
      ++skipped;
      continue;
    }
    const std::string mismatch = check_host_case(c, false);
    const auto known = known_idna_differences().find(c.input);
    if (known == known_idna_differences().end()) {
      EXPECT_EQ(mismatch, "") << "IdnaTestV2.json #" << c.index << " input: " << c.input;
    } else {
      EXPECT_NE(mismatch, "") << "listed as differing (" << known->second
                              << ") but passes now; remove it from the list: " << c.input;
    }
    if (!mismatch.empty()) ++failed;
  }
  std::cout << "IdnaTestV2.json: " << cases.size() << " cases, " << skipped << " skipped (empty), "
            << failed << " differ\n";
}

}  // namespace
