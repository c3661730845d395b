/*
 * Checks which addresses may load in the application's window and which are refused and handed to
 * an outside opener. The address table drives app::decide_navigation with one fixed set of rules,
 * and further tests give it malformed rules or rules from a built configuration. Later tests add
 * app::NavigationPolicy, which turns a refusal into a call of its opener, and then
 * shell::admit_navigation in front, which parses the reported text before its handler asks the
 * policy. Lambdas record what is opened by reference, so their vectors have to outlive the policy.
 */
#include "app/navigation_policy.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/configuration.hpp"
#include "shell/initiator.hpp"
#include "shell/webview/navigation_admission.hpp"
#include "url/url.hpp"

namespace {

// The first value has to equal the whole host, the second has to end it. The leading dot is what
// lets login.veltauth.io fit while veltauth.io and evilveltauth.io do not.
const app::NavigationRules kRules{"app.veltrano.ai", ".veltauth.io"};

// EXPECT records a text that fails to parse but does not stop the test, so an empty Url is
// returned in place of dereferencing a missing result.
url::Url parse(std::string_view text) {
  auto parsed = url::Url::parse(text);
  EXPECT_TRUE(parsed.has_value()) << text;
  return parsed ? *parsed : url::Url{};
}

// The views point at string literals, which live for the whole run. opened is nullopt for an
// allowed address, which keeps "nothing opened" apart from any text that is opened.
struct DecisionCase {
  std::string_view address;
  bool allow;
  // For a refusal: what the opener receives.
  std::optional<std::string_view> opened;
};

// In the first row %2B gives a plus sign, which is not turned into a space, and %C3%A9 gives the
// two UTF-8 bytes of one letter. Of %FF%C3 neither byte is valid where it stands, so each becomes
// EF BF BD, the replacement character. In the nested row both prefixes come off before
// tel:+15550100 is opened. In the serialised rows the default port 443 goes, spaces become %20 and
// a non-ASCII host takes its xn-- form.
constexpr DecisionCase kDecisionCases[] = {
    // Link routing (row 1): refused, the decoded target opened.
    {"veltrano-open:https%3A%2F%2Fexample.com%2Fsearch%3Fq%3Da%2Bb%26l%3D%C3%A9%23top", false,
     "https://example.com/search?q=a+b&l=\xC3\xA9#top"},
    {"VELTRANO-OPEN:mailto%3Ahelp%40veltrano.ai", false, "mailto:help@veltrano.ai"},
    {"veltrano-open:", false, ""},
    {"veltrano-open:veltrano-open:tel%3A%2B15550100", false, "tel:+15550100"},
    {"veltrano-open:%FF%C3", false, "\xEF\xBF\xBD\xEF\xBF\xBD"},
    // The routing scheme wins over everything below, even for an address of
    // the application itself.
    {"veltrano-open:https%3A%2F%2Fapp.veltrano.ai%2F", false, "https://app.veltrano.ai/"},
    // Page-internal schemes (rows 2-4).
    {"blob:https://app.veltrano.ai/6f1c2a9e-0b5d-4d0e-9a55-1d2e3f405162", true, std::nullopt},
    {"blob:https://example.com/6f1c2a9e-0b5d-4d0e-9a55-1d2e3f405162", true, std::nullopt},
    {"data:text/html,<p>hi</p>", true, std::nullopt},
    {"about:blank", true, std::nullopt},
    {"about:srcdoc", true, std::nullopt},
    // The hosted application over https (row 5): any path, query, fragment, port.
    {"https://app.veltrano.ai/", true, std::nullopt},
    {"https://app.veltrano.ai:8443/chat/7?x=1#msg", true, std::nullopt},
    {"HTTPS://APP.Veltrano.AI/Path", true, std::nullopt},
    {"https://user:pw@app.veltrano.ai/", true, std::nullopt},
    // The sign-in service (row 6): hosts below the domain only.
    {"https://login.veltauth.io/authorize?client=x", true, std::nullopt},
    {"https://a.b.veltauth.io/", true, std::nullopt},
    {"https://LOGIN.VELTAUTH.IO/", true, std::nullopt},
    {"https://veltauth.io/", false, "https://veltauth.io/"},
    {"https://evilveltauth.io/", false, "https://evilveltauth.io/"},
    {"https://login.veltauth.io.example.com/", false, "https://login.veltauth.io.example.com/"},
    // Everything else (row 7): refused, handed over as serialised.
    {"https://example.com/", false, "https://example.com/"},
    {"https://x.app.veltrano.ai/", false, "https://x.app.veltrano.ai/"},
    {"https://app.veltrano.ai.example.com/", false, "https://app.veltrano.ai.example.com/"},
    {"https://veltrano.ai/", false, "https://veltrano.ai/"},
    {"http://app.veltrano.ai/", false, "http://app.veltrano.ai/"},
    {"http://login.veltauth.io/", false, "http://login.veltauth.io/"},
    {"wss://app.veltrano.ai/socket", false, "wss://app.veltrano.ai/socket"},
    {"file:///etc/hosts", false, "file:///etc/hosts"},
    {"mailto:help@veltrano.ai?subject=Hi", false, "mailto:help@veltrano.ai?subject=Hi"},
    {"tel:+15550100", false, "tel:+15550100"},
    {"https://127.0.0.1/", false, "https://127.0.0.1/"},
    {"https://[::1]:8080/", false, "https://[::1]:8080/"},
    // The serialisation, not the text the page wrote.
    {"HTTPS://Example.COM:443/a b?c d#e f", false, "https://example.com/a%20b?c%20d#e%20f"},
    {"https://ex\xC3\xA4mple.com/", false, "https://xn--exmple-cua.com/"},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DecisionCase; a failing case is then shown by its address and not as raw bytes.
void PrintTo(const DecisionCase& c, std::ostream* os) { *os << c.address; }

class DecideNavigation : public testing::TestWithParam<DecisionCase> {};

TEST_P(DecideNavigation, FollowsTheRules) {
  const DecisionCase& c = GetParam();
  const app::NavigationDecision decision = app::decide_navigation(parse(c.address), kRules);
  EXPECT_EQ(decision.allow, c.allow);
  if (c.opened) {
    ASSERT_TRUE(decision.open_outside.has_value());
    EXPECT_EQ(*decision.open_outside, *c.opened);
  } else {
    // The streamed part is evaluated only when the expectation fails, that is when a value is
    // present, so it never dereferences an empty optional.
    EXPECT_FALSE(decision.open_outside.has_value()) << *decision.open_outside;
  }
}

INSTANTIATE_TEST_SUITE_P(Addresses, DecideNavigation, testing::ValuesIn(kDecisionCases),
                         [](const testing::TestParamInfo<DecisionCase>& case_info) {
                           // Test names have to be unique and may hold only letters, digits and
                           // underscores. The index keeps apart addresses that agree in their
                           // first 40 characters: about:blank, at index 9, is named 9_about_blank.
                           std::string name = std::to_string(case_info.index) + "_";
                           for (char c : case_info.param.address.substr(0, 40)) {
                             // Where char is signed, the UTF-8 bytes of a non-ASCII host are
                             // negative, and isalnum is undefined for such values without the
                             // cast.
                             name.push_back(std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
                           }
                           return name;
                         });

// A suffix that is empty or lacks its leading dot would keep every https
// host, or look-alike domains, in the window; such a setting keeps none.
TEST(DecideNavigation, MalformedSignInSuffixKeepsNoHost) {
  // With "veltauth.io" a bare ends-with test would accept evilveltauth.io. The genuine
  // login.veltauth.io is refused here too, so such a setting is ignored as a whole and not
  // repaired by adding the dot.
  for (std::string_view suffix : {"", ".", "veltauth.io"}) {
    const app::NavigationRules rules{"app.veltrano.ai", std::string(suffix)};
    for (std::string_view address :
         {"https://example.com/", "https://evilveltauth.io/", "https://login.veltauth.io/"}) {
      EXPECT_FALSE(app::decide_navigation(parse(address), rules).allow)
          << "suffix \"" << suffix << "\", " << address;
    }
    // The rule for the application's own host does not depend on the suffix.
    EXPECT_TRUE(app::decide_navigation(parse("https://app.veltrano.ai/"), rules).allow);
  }
}

// The window's first load must pass the policy of the same configuration,
// whatever address the build names, and only that build's hosts stay.
TEST(DecideNavigation, TheConfigurationsRulesKeepTheAddressItsWindowLoads) {
  struct Case {
    const char* app_url;
    const char* sign_in_suffix;
    const char* kept_sign_in;
    const char* refused;
  };
  // The second row has capitals and a port in its address, the third a host that parses to
  // xn--exmple-cua.com. Host text copied as written would not equal the parsed host in either, so
  // the rules need it in parsed form.
  const Case cases[] = {
      {"https://app.veltrano.ai/", ".veltauth.io", "https://login.veltauth.io/",
       "https://app.veltrano.localhost/"},
      {"https://App.Veltrano.LOCALHOST:8443/", ".veltauth.localhost",
       "https://login.veltauth.localhost:8443/", "https://app.veltrano.ai/"},
      {"https://ex\xC3\xA4mple.com/", ".auth.example", "https://id.auth.example/",
       "https://login.veltauth.io/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.app_url);
    config::BuildConstants constants = config::constants_of_build();
    constants.app_url = c.app_url;
    constants.app_host = "";
    constants.sign_in_host_suffix = c.sign_in_suffix;
    auto built = config::build_configuration(constants);
    ASSERT_TRUE(built.has_value());
    const app::NavigationRules& rules = built->desktop.navigation;
    ASSERT_TRUE(built->settings.front_end_address.has_value());
    // The address stored in the settings and the configured text parsed afresh have to get the
    // same answer.
    EXPECT_TRUE(app::decide_navigation(*built->settings.front_end_address, rules).allow);
    EXPECT_TRUE(app::decide_navigation(parse(c.app_url), rules).allow);
    EXPECT_TRUE(app::decide_navigation(parse(c.kept_sign_in), rules).allow);
    EXPECT_FALSE(app::decide_navigation(parse(c.refused), rules).allow);
  }
}

TEST(NavigationPolicy, HandsEachRefusedAddressToTheOpenerOnce) {
  std::vector<std::string> opened;
  const app::NavigationPolicy policy(
      kRules, [&](std::string text, shell::Initiator) { opened.push_back(text); });

  EXPECT_TRUE(
      policy.allow_navigation(parse("https://app.veltrano.ai/chat"), shell::Initiator::page));
  EXPECT_TRUE(policy.allow_navigation(parse("about:blank"), shell::Initiator::page));
  EXPECT_TRUE(opened.empty());

  EXPECT_FALSE(policy.allow_navigation(parse("https://example.com/x"), shell::Initiator::page));
  EXPECT_FALSE(policy.allow_navigation(parse("veltrano-open:"), shell::Initiator::page));
  EXPECT_FALSE(
      policy.allow_navigation(parse("veltrano-open:mailto%3Aa%40b.c"), shell::Initiator::page));
  // Comparing the whole vector checks number and order too: three refusals, three entries. In the
  // last, %3A and %40 decode to the colon and the at sign.
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.com/x", "", "mailto:a@b.c"}));
}

// The opening is the user's exactly when the navigation was, through the
// web view's report as well.
TEST(NavigationPolicy, TheOpeningCarriesTheNavigationsInitiator) {
  std::vector<std::pair<std::string, shell::Initiator>> opened;
  const app::NavigationPolicy policy(kRules, [&](std::string text, shell::Initiator initiator) {
    opened.emplace_back(std::move(text), initiator);
  });
  // Fits the policy to the handler type that admit_navigation takes and passes the initiator on
  // unchanged; the policy is captured by reference and has to outlive it.
  const shell::NavigationHandler handler = [&](const url::Url& to, shell::Initiator initiator) {
    return policy.allow_navigation(to, initiator);
  };
  EXPECT_FALSE(shell::admit_navigation("https://example.com/a", handler, shell::Initiator::user));
  EXPECT_FALSE(shell::admit_navigation("veltrano-open:https%3A%2F%2Fexample.com%2Fb", handler,
                                       shell::Initiator::user));
  EXPECT_FALSE(shell::admit_navigation("https://example.com/c", handler, shell::Initiator::page));
  EXPECT_TRUE(shell::admit_navigation("https://app.veltrano.ai/", handler, shell::Initiator::user));
  EXPECT_EQ(opened, (std::vector<std::pair<std::string, shell::Initiator>>{
                        {"https://example.com/a", shell::Initiator::user},
                        {"https://example.com/b", shell::Initiator::user},
                        {"https://example.com/c", shell::Initiator::page}}));
}

TEST(NavigationPolicy, RefusesWithoutAnOpener) {
  // A null opener takes away just the hand-over: the refusal still has to come back, without a
  // call through it.
  const app::NavigationPolicy policy(kRules, nullptr);
  EXPECT_FALSE(policy.allow_navigation(parse("https://example.com/"), shell::Initiator::page));
  EXPECT_TRUE(policy.allow_navigation(parse("https://app.veltrano.ai/"), shell::Initiator::page));
}

// The address text as the web view reports it, through the policy: what our
// parser cannot read is refused before the policy is asked, and nothing is
// opened outside for it, whatever the web view's own parser made of it.
TEST(NavigationPolicy, AddressesThatDoNotParseAreRefused) {
  std::vector<std::string> opened;
  const app::NavigationPolicy policy(
      kRules, [&](std::string text, shell::Initiator) { opened.push_back(text); });
  // Counts the calls that reach the handler, which tells a refusal by the parser from one by the
  // policy.
  int asked = 0;
  const shell::NavigationHandler handler = [&](const url::Url& to, shell::Initiator initiator) {
    ++asked;
    return policy.allow_navigation(to, initiator);
  };
  struct Case {
    const char* text;
    bool allowed;
  };
  // Under the URL standard /chat has no base to resolve against, 99999 is above the highest port,
  // 65535, and a caret may not stand in a host. The IPv4 tail of an IPv6 address needs four
  // numbers, and a host whose last label is numeric, like 09, is read as an IPv4 address, which
  // fails here.
  const Case cases[] = {
      {nullptr, false},
      {"", false},
      {"app.veltrano.ai/", false},
      {"/chat", false},
      {"https://app.veltrano.ai:99999/", false},
      {"https://app^veltrano.ai/", false},
      {"https://[::1.2.3]/", false},
      {"https://app.veltrano.ai.09/", false},
      {"https://app.veltrano.ai/", true},
      {"about:blank", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text != nullptr ? c.text : "(null)");
    EXPECT_EQ(shell::admit_navigation(c.text, handler, shell::Initiator::page), c.allowed);
  }
  EXPECT_EQ(asked, 2) << "only the addresses that parse reach the policy";
  EXPECT_TRUE(opened.empty());
  // Without a handler only what parses goes.
  EXPECT_TRUE(shell::admit_navigation("https://example.com/", nullptr, shell::Initiator::page));
  EXPECT_FALSE(shell::admit_navigation("https://exa mple.com/", nullptr, shell::Initiator::page));
}

}  // namespace
