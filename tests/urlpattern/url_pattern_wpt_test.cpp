// Conformance over the web-platform-tests URL Pattern data, driven the way
// the shared test harness drives a browser's URLPattern. Cases this library
// is known to fail are listed with their reason; any other failure fails the
// test, and so does a listed case that starts passing (the list must shrink).
// Not compared: the `inputs` member of an exec() result, which this API does
// not return (the caller holds its own inputs).
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

#include "url/url.hpp"
#include "urlpattern/url_pattern.hpp"

namespace {

using nlohmann::json;
using urlpattern::Init;
using urlpattern::UrlPattern;

// Case number in urlpatterntestdata.json -> why it fails here.
const std::map<int, std::string> kKnownFailures = {};

// The names serve as JSON keys and as arguments to getter() and component_of(). Their order
// decides which mismatch run_case() reports first.
const char* const kComponents[] = {"protocol", "username", "password", "hostname",
                                   "port",     "pathname", "search",   "hash"};

// The data holds a few lone UTF-16 surrogates, which no UTF-8 string can
// carry; a page's string would reach the API with each one replaced by
// U+FFFD, so the loader does that replacement on the JSON text.
std::string replace_lone_surrogates(const std::string& text) {
  auto surrogate_at = [&](std::size_t i, unsigned lo, unsigned hi) -> bool {
    if (i + 6 > text.size() || text[i] != '\\' || text[i + 1] != 'u') return false;
    const unsigned v = static_cast<unsigned>(std::stoul(text.substr(i + 2, 4), nullptr, 16));
    return v >= lo && v <= hi;
  };
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] != '\\') {
      out += text[i++];
      continue;
    }
    // Other escapes are copied as a pair. This keeps an escaped backslash followed by the plain
    // text uD800 from being read as a surrogate: the second backslash is consumed here and never
    // starts an escape of its own.
    if (text[i + 1] != 'u') {
      out += text.substr(i, 2);
      i += 2;
      continue;
    }
    if (surrogate_at(i, 0xD800, 0xDBFF)) {
      if (surrogate_at(i + 6, 0xDC00, 0xDFFF)) {
        out += text.substr(i, 12);
        i += 12;
      } else {
        out += "\\uFFFD";
        i += 6;
      }
      continue;
    }
    // Low surrogates that belong to a pair were consumed above, so one that arrives here is alone.
    // Testing for it before the pair check would break valid pairs.
    out += surrogate_at(i, 0xDC00, 0xDFFF) ? "\\uFFFD" : text.substr(i, 6);
    i += 6;
  }
  return out;
}

// The replacement has to precede parsing, because the JSON parser rejects lone surrogates. A data
// file that cannot be opened yields empty text, on which json::parse throws, so the test cannot
// pass without its data.
json load_cases() {
  std::ifstream file(std::string(VEL_WPT_DIR) + "/urlpatterntestdata.json");
  std::stringstream buffer;
  buffer << file.rdbuf();
  return json::parse(replace_lone_surrogates(buffer.str()));
}

Init to_init(const json& object) {
  Init init;
  // An absent key leaves the slot untouched, whereas an empty string is stored. A value that is
  // not a string throws.
  auto take = [&](const char* key, std::optional<std::string>& slot) {
    if (object.contains(key)) slot = object.at(key).get<std::string>();
  };
  take("protocol", init.protocol);
  take("username", init.username);
  take("password", init.password);
  take("hostname", init.hostname);
  take("port", init.port);
  take("pathname", init.pathname);
  take("search", init.search);
  take("hash", init.hash);
  take("baseURL", init.base_url);
  return init;
}

std::string getter(const UrlPattern& p, const std::string& component) {
  if (component == "protocol") return p.protocol();
  if (component == "username") return p.username();
  if (component == "password") return p.password();
  if (component == "hostname") return p.hostname();
  if (component == "port") return p.port();
  if (component == "pathname") return p.pathname();
  if (component == "search") return p.search();
  return p.hash();
}

// The reference points into r, so the match result must outlive it. A name that is not recognised
// falls through to hash, as it does in getter(); callers pass only names from kComponents.
const urlpattern::ComponentResult& component_of(const urlpattern::MatchResult& r,
                                                const std::string& component) {
  if (component == "protocol") return r.protocol;
  if (component == "username") return r.username;
  if (component == "password") return r.password;
  if (component == "hostname") return r.hostname;
  if (component == "port") return r.port;
  if (component == "pathname") return r.pathname;
  if (component == "search") return r.search;
  return r.hash;
}

// The constructor overloads of the API, picked from the JSON arguments. An
// argument list that no overload of URLPattern accepts (an init with a
// separate base URL, options before the base URL) is a construction error.
urlpattern::Result<UrlPattern> construct(const json& args) {
  using urlpattern::Options;
  auto options_of = [](const json& o) {
    Options options;
    options.ignore_case = o.value("ignoreCase", false);
    return options;
  };
  // Returned as an ordinary failed Result, so run_case() treats a missing overload like any other
  // rejected pattern.
  const auto type_error = [] {
    return urlpattern::Result<UrlPattern>(
        support::unexpected(urlpattern::PatternError{"no such overload"}));
  };
  if (args.empty()) return UrlPattern::create(Init{});
  if (args[0].is_object()) {
    if (args.size() == 1) return UrlPattern::create(to_init(args[0]));
    if (args.size() == 2 && args[1].is_object()) {
      return UrlPattern::create(to_init(args[0]), options_of(args[1]));
    }
    return type_error();
  }
  const std::string input = args[0].get<std::string>();
  if (args.size() == 1) return UrlPattern::create(input);
  if (args[1].is_string()) {
    const std::string base = args[1].get<std::string>();
    if (args.size() == 2) return UrlPattern::create(input, base);
    if (args.size() == 3 && args[2].is_object()) {
      return UrlPattern::create(input, base, options_of(args[2]));
    }
    return type_error();
  }
  // Here the second argument is not a string, so it is taken as the options. With a third argument
  // behind it the list has options before the base URL and is refused below.
  if (args.size() == 2) return UrlPattern::create(input, std::nullopt, options_of(args[1]));
  return type_error();
}

// The expected pattern string of a component the case does not spell out,
// computed as the shared harness does.
std::string expected_pattern_string(const json& entry, const std::string& component) {
  const json& args = entry["pattern"];
  // The rules run from strongest to weakest: a component listed as exactly empty, the init's own
  // non-empty value, the wildcard for a component that follows a given one, the base URL's part,
  // and last the wildcard.
  if (entry.contains("exactly_empty_components")) {
    for (const auto& c : entry["exactly_empty_components"]) {
      if (c == component) return "";
    }
  }
  const bool init_form = !args.empty() && args[0].is_object();
  if (init_form && args[0].contains(component) && !args[0][component].get<std::string>().empty()) {
    return args[0][component].get<std::string>();
  }
  // For each component, the ones whose presence in an init stops it from being inherited from the
  // base URL. With a pathname and a base URL given, search becomes "*" while hostname still comes
  // from the base. The lists for username and password are empty, and the base URL step skips
  // both.
  static const std::map<std::string, std::vector<std::string>> kEarlier = {
      {"protocol", {}},
      {"hostname", {"protocol"}},
      {"port", {"protocol", "hostname"}},
      {"username", {}},
      {"password", {}},
      {"pathname", {"protocol", "hostname", "port"}},
      {"search", {"protocol", "hostname", "port", "pathname"}},
      {"hash", {"protocol", "hostname", "port", "pathname", "search"}},
  };
  if (init_form) {
    for (const auto& earlier : kEarlier.at(component)) {
      if (args[0].contains(earlier)) return "*";
    }
  }
  std::optional<std::string> base;
  if (init_form && args[0].contains("baseURL")) {
    base = args[0]["baseURL"].get<std::string>();
  } else if (args.size() > 1 && args[1].is_string()) {
    base = args[1].get<std::string>();
  }
  if (base && component != "username" && component != "password") {
    auto url = url::Url::parse(*base);
    // This marker ends up in the mismatch message and points to the base URL as the cause.
    if (!url) return "<unparsable base>";
    if (component == "protocol") return url->scheme();
    if (component == "hostname") return url->hostname();
    if (component == "port") return url->port_string();
    if (component == "pathname") return url->pathname();
    // Pattern strings carry no leading delimiter, so "?q" is expected as "q"; the hash loses its
    // "#" in the same way.
    if (component == "search") return url->search().empty() ? "" : url->search().substr(1);
    if (component == "hash") return url->hash().empty() ? "" : url->hash().substr(1);
  }
  return "*";
}

// Runs one case; returns the first mismatch, or "" when the case passes.
std::string run_case(const json& entry) {
  auto pattern = construct(entry["pattern"]);
  // A case that expects an error ends here either way, so the code below can rely on a constructed
  // pattern.
  if (entry.contains("expected_obj") && entry["expected_obj"] == "error") {
    return pattern ? "constructed a pattern that must be rejected" : "";
  }
  if (!pattern) return "construction failed: " + pattern.error().reason;
  for (const std::string component : kComponents) {
    std::string expected;
    if (entry.contains("expected_obj") && entry["expected_obj"].contains(component)) {
      expected = entry["expected_obj"][component].get<std::string>();
    } else {
      expected = expected_pattern_string(entry, component);
    }
    if (getter(*pattern, component) != expected) {
      return component + " pattern is \"" + getter(*pattern, component) + "\", expected \"" +
             expected + "\"";
    }
  }
  if (!entry.contains("inputs")) return "";
  const json& inputs = entry["inputs"];
  const json& expected_match = entry["expected_match"];
  // An init together with a separate base URL has no overload: an error.
  const bool inputs_invalid = inputs.size() == 2 && inputs[0].is_object();
  if (expected_match == "error") return inputs_invalid ? "" : "expected an error from test()";
  if (inputs_invalid) return "test() arguments have no overload";
  // Both calls run on the same input, so that their answers can be compared before the expected
  // match is looked at.
  std::optional<urlpattern::MatchResult> result;
  bool tested = false;
  if (inputs.empty()) {
    result = pattern->exec(Init{});
    tested = pattern->test(Init{});
  } else if (inputs[0].is_object()) {
    result = pattern->exec(to_init(inputs[0]));
    tested = pattern->test(to_init(inputs[0]));
  } else {
    std::optional<std::string> base;
    if (inputs.size() > 1) base = inputs[1].get<std::string>();
    const std::string input = inputs[0].get<std::string>();
    result = base ? pattern->exec(input, *base) : pattern->exec(input);
    tested = base ? pattern->test(input, *base) : pattern->test(input);
  }
  if (tested != result.has_value()) return "test() and exec() disagree";
  // A null expectation means no match. It has to be settled before the component loop, which
  // dereferences the result.
  if (expected_match.is_null()) return result ? "matched, expected no match" : "";
  if (!result) return "did not match, expected a match";
  for (const std::string component : kComponents) {
    json expected;
    if (expected_match.contains(component)) {
      expected = expected_match[component];
    } else {
      // A component the case leaves out is expected to have matched empty input through a
      // wildcard, which yields group "0" with an empty string. One listed as exactly empty has no
      // wildcard and therefore no groups.
      expected = {{"input", ""}, {"groups", json::object()}};
      bool exactly_empty = false;
      if (entry.contains("exactly_empty_components")) {
        for (const auto& c : entry["exactly_empty_components"]) exactly_empty |= c == component;
      }
      if (!exactly_empty) expected["groups"]["0"] = "";
    }
    const auto& actual = component_of(*result, component);
    if (actual.input != expected["input"].get<std::string>()) {
      return component + " input is \"" + actual.input + "\"";
    }
    // Rebuilding the groups as JSON makes the comparison work both ways: a missing name fails just
    // as an extra one does. A group that took no part becomes null, which stays distinct from an
    // empty string.
    json groups = json::object();
    for (const auto& [name, value] : actual.groups) {
      groups[name] = value ? json(*value) : json(nullptr);
    }
    if (groups != expected["groups"]) {
      return component + " groups are " + groups.dump() + ", expected " + expected["groups"].dump();
    }
  }
  return "";
}

TEST(UrlPatternConformance, WebPlatformTestsData) {
  const json cases = load_cases();
  // Known failures are keyed by position in the data, so a changed number of cases stops the test
  // before those keys can point at the wrong entries.
  ASSERT_EQ(cases.size(), 369u);
  int passed = 0;
  std::set<int> failed;
  for (int i = 0; i < static_cast<int>(cases.size()); ++i) {
    const std::string problem = run_case(cases[static_cast<std::size_t>(i)]);
    const bool known = kKnownFailures.count(i) != 0;
    if (problem.empty()) {
      ++passed;
      EXPECT_FALSE(known) << "case " << i << " passes now; take it off the known failures";
      continue;
    }
    failed.insert(i);
    EXPECT_TRUE(known) << "case " << i << ": " << problem << "\n  "
                       << cases[static_cast<std::size_t>(i)].dump();
  }
  std::cout << "[ conformance ] " << passed << " of " << cases.size() << " cases pass\n";
  // A floor under the known-failures list: with 369 cases, at least 351 must pass, so listing more
  // than 18 failures fails the test even when each one is expected.
  EXPECT_GE(passed * 100, static_cast<int>(cases.size()) * 95);
}

}  // namespace
