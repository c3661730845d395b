/*
 * Checks how a call from a page is judged before any service sees it. A bridge::Gate, built from
 * the run's key, the access rules and the front end's address, turns a bridge::Call into a
 * verdict: unanswered for a wrong key, refused with a text, or admitted with the matching grants.
 * The key is tested first, then the form of the identifier, then the rules. Later tests go below
 * the gate to resolve_access, grant_matches and split_identifier, or in front of it to the
 * decoders of both transports. The rules come from one shared configuration, so a test that needs
 * others changes a copy.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "bridge/access.hpp"
#include "bridge/gate.hpp"
#include "bridge/identifier.hpp"
#include "bridge/message_decoder.hpp"
#include "bridge/messages.hpp"
#include "bridge/origin.hpp"
#include "bridge/request_decoder.hpp"
#include "config/configuration.hpp"

namespace {

// The key that the gates here are built with; a call carrying any other text counts as having the
// wrong key.
constexpr char run_key[] = "0123456789abcdefghij";
constexpr char hosted[] = "https://app.veltrano.ai";

// Built once, on first use, and kept until the program ends, so the references that tests take
// into it stay valid.
const config::Configuration& configuration() {
  static const config::Configuration c = *config::build_configuration();
  return c;
}

struct Judged {
  bridge::Verdict verdict;
  std::vector<std::string> lines;  // what went to standard error
};

// Judges one call with a gate of its own, so nothing carries over from one row to the next. The
// defaults describe a call with the right key from window "main", and a test changes just what it
// is about. The window name serves as both labels. The gate writes into out by reference, which
// works because it is gone before the caller uses the result.
Judged judge(std::string identifier, std::string page, std::string key = run_key,
             std::string window = "main") {
  Judged out;
  bridge::Gate gate(bridge::BridgeKey::from_text(run_key), configuration().access_rules,
                    configuration().settings.front_end_address,
                    [&out](std::string_view line) { out.lines.emplace_back(line); });
  bridge::Call call{.identifier = std::move(identifier),
                    .arguments = nlohmann::json::object(),
                    .page_address = std::move(page),
                    .window_label = window,
                    .webview_label = window,
                    .key = std::move(key),
                    .call_id = {},
                    .resent = false,
                    .identifier_too_long = false,
                    .arguments_fault = std::nullopt};
  out.verdict = gate.judge(call);
  return out;
}

// "admitted", "unanswered" or the refusal text.
std::string outcome(const bridge::Verdict& v) {
  // Turns a verdict into one string, so that a table can hold all three kinds of answer in a
  // single column.
  if (std::holds_alternative<bridge::Unanswered>(v)) return "unanswered";
  if (auto* r = std::get_if<bridge::Refused>(&v)) return r->text;
  return "admitted";
}

TEST(Gate, AnswersEachSituationOfTheFailureTable) {
  struct Row {
    const char* identifier;
    const char* page;
    const char* key;
    const char* window;
    std::string expected;
  };
  // The rows with a wrong key would get different answers with the right one: plugin:app|version
  // would be admitted, plugin:opener|open_url refused by the rules and not_a_service_command not
  // found. All three stay unanswered, so the key has to be checked before anything else. The
  // window rows show that a label is matched as a whole: "main2" does not pass for "main".
  const Row rows[] = {
      // Admitted for the hosted application in window "main".
      {"plugin:notification|notify", "https://app.veltrano.ai/chat", run_key, "main", "admitted"},
      {"plugin:app|version", hosted, run_key, "main", "admitted"},
      {"plugin:tray|new", hosted, run_key, "main", "admitted"},
      // Wrong key: no answer at all, whatever the rest of the call says.
      {"plugin:app|version", hosted, "0123456789abcdefghiJ", "main", "unanswered"},
      {"plugin:opener|open_url", hosted, "", "main", "unanswered"},
      {"not_a_service_command", "https://evil.ai/", "x", "main", "unanswered"},
      // Not admitted by the rules.
      {"plugin:opener|open_url", hosted, run_key, "main",
       "Command plugin:opener|open_url not allowed by ACL"},
      {"plugin:window|set_size", hosted, run_key, "main",
       "Command plugin:window|set_size not allowed by ACL"},
      {"plugin:app|engine_version", hosted, run_key, "main",
       "Command plugin:app|engine_version not allowed by ACL"},
      // An unknown service is refused by the rules before any lookup.
      {"plugin:nosuch|thing", hosted, run_key, "main",
       "Command plugin:nosuch|thing not allowed by ACL"},
      {"plugin:app", hosted, run_key, "main", "Command plugin:app not allowed by ACL"},
      // The right page in another window.
      {"plugin:app|version", hosted, run_key, "main2",
       "Command plugin:app|version not allowed by ACL"},
      {"plugin:app|version", hosted, run_key, "", "Command plugin:app|version not allowed by ACL"},
      // The hosted host over http: neither local nor matched by the pattern.
      {"plugin:notification|notify", "http://app.veltrano.ai/", run_key, "main",
       "Command plugin:notification|notify not allowed by ACL"},
      // Another port, a look-alike host, an opaque origin.
      {"plugin:app|name", "https://app.veltrano.ai:8443/", run_key, "main",
       "Command plugin:app|name not allowed by ACL"},
      {"plugin:app|name", "https://app.veltrano.ai.evil.ai/", run_key, "main",
       "Command plugin:app|name not allowed by ACL"},
      {"plugin:notification|notify", "null", run_key, "main",
       "Command plugin:notification|notify not allowed by ACL"},
      {"plugin:notification|notify", "", run_key, "main",
       "Command plugin:notification|notify not allowed by ACL"},
      // The shell's own internal address is local.
      {"plugin:app|name", "veltrano://localhost/index.html", run_key, "main", "admitted"},
  };
  for (const auto& row : rows) {
    auto judged = judge(row.identifier, row.page, row.key, row.window);
    EXPECT_EQ(outcome(judged.verdict), row.expected)
        << row.identifier << " from " << row.page << " in " << row.window;
  }
}

// An identifier above its bound has one answer, whoever calls, once the key
// is right; without the key it gets none, as every call.
TEST(Gate, RefusesAnOverLongIdentifierWithOneText) {
  bridge::Gate gate(bridge::BridgeKey::from_text(run_key), configuration().access_rules,
                    configuration().settings.front_end_address, [](std::string_view) {});
  for (const char* page : {hosted, "https://login.veltauth.io/", "null"}) {
    for (const char* key : {run_key, "wrong"}) {
      // The identifier itself is left unset: the flag alone has to bring the refusal, before the
      // identifier is split or looked up.
      bridge::Call call;
      call.identifier_too_long = true;
      call.page_address = page;
      call.window_label = call.webview_label = "main";
      call.key = key;
      // The string_view makes this a comparison of text; two plain char pointers would be compared
      // by address.
      EXPECT_EQ(outcome(gate.judge(call)), key == std::string_view(run_key)
                                               ? bridge::messages::identifier_too_long()
                                               : "unanswered")
          << page;
    }
  }
  EXPECT_EQ(bridge::messages::identifier_too_long(),
            "the command identifier is longer than 1024 bytes");
}

// The same over-long identifier over both transports' decoding, judged by
// the same gate: the same answer. (Above the message head's bound the
// sender refuses it with this text before posting.)
TEST(Gate, AnOverLongIdentifierGetsTheSameAnswerOverBothTransports) {
  bridge::Gate gate(bridge::BridgeKey::from_text(run_key), configuration().access_rules,
                    configuration().settings.front_end_address, [](std::string_view) {});
  auto judge = [&gate](const bridge::Call& call) { return gate.judge(call); };
  // 1025 is the first length above the bound of 1024; 60 << 10 is 61440, far beyond it.
  for (std::size_t bytes : {std::size_t{1025}, std::size_t{60} << 10}) {
    // "plugin:app|" is 11 characters long, so adding bytes - 11 letters makes the identifier
    // exactly as long as asked.
    const std::string identifier = "plugin:app|" + std::string(bytes - 11, 'v');
    std::string path = "/plugin%3Aapp%7C" + std::string(bytes - 11, 'v');
    // In a request the identifier travels percent-encoded in the path, with %3A for the colon and
    // %7C for the bar. The arguments are encoded too: %7B%7D is {} and 6 characters long, as
    // arguments_size says.
    bridge::RequestHead head{.method = "POST",
                             .path = path,
                             .origin = hosted,
                             .key = run_key,
                             .call_id = std::nullopt,
                             .arguments_size = 6,
                             .read_arguments = [] { return std::string("%7B%7D"); }};
    const auto by_request =
        bridge::decode_request(head, judge, bridge::RequestLabels{"main", "main"});
    ASSERT_TRUE(std::holds_alternative<bridge::request::Refused>(by_request)) << bytes;

    // In a message a JSON head comes first, then a line break, then the arguments.
    const std::string raw =
        nlohmann::json{{"cmd", identifier}, {"origin", hosted}, {"key", run_key}}.dump() + "\n{}";
    auto by_message = bridge::decode_message(raw);
    ASSERT_TRUE(by_message) << bytes;
    // The decoder keeps the origin named in the message apart as a claim, so the test sets the
    // page address and the labels itself before the call is judged.
    by_message->call.page_address = by_message->claimed_origin;
    by_message->call.window_label = by_message->call.webview_label = "main";

    EXPECT_EQ(std::get<bridge::request::Refused>(by_request).text,
              bridge::messages::identifier_too_long());
    EXPECT_EQ(outcome(gate.judge(by_message->call)), bridge::messages::identifier_too_long());
  }
}

TEST(Gate, RefusesEveryServiceCommandToASignInPage) {
  // Goes through the configured table and not a list of its own, so a command added to the rules
  // is covered without a change here.
  for (const auto& [identifier, grants] : configuration().access_rules.allowed) {
    for (const char* page : {"https://login.veltauth.io/authorize?x=1", "https://veltauth.io/",
                             "https://outside.example/"}) {
      EXPECT_EQ(outcome(judge(identifier, page).verdict),
                bridge::messages::not_allowed_by_acl(identifier))
          << identifier << " from " << page;
    }
  }
}

TEST(Gate, AnswersAnIdentifierWithoutThePrefixNotFoundFromEveryOrigin) {
  // "Plugin:app|version" shows that the prefix is matched with its case. The answer is the same
  // for pages that the rules would refuse, so it is given before the origin counts.
  for (const char* identifier : {"greet", "app|version", "Plugin:app|version", ""}) {
    for (const char* page :
         {hosted, "https://login.veltauth.io/", "http://app.veltrano.ai/", "null"}) {
      EXPECT_EQ(outcome(judge(identifier, page).verdict),
                "Command " + std::string(identifier) + " not found")
          << identifier << " from " << page;
    }
  }
}

TEST(Gate, ReportsAWrongKeyInOneLineThatHoldsNeitherKey) {
  // As long as the right key, 20 characters, so it cannot be turned away for its length alone.
  const std::string wrong = "ZYXWVUTSRQPONMLKJIHG";
  auto judged = judge("plugin:app|version", hosted, wrong);
  ASSERT_EQ(judged.lines.size(), 1u);
  EXPECT_EQ(judged.lines[0].find(wrong), std::string::npos);
  EXPECT_EQ(judged.lines[0].find(run_key), std::string::npos);
  EXPECT_EQ(judged.lines[0].find('\n'), std::string::npos);
  // A right key reports nothing, refused or not.
  EXPECT_TRUE(judge("plugin:opener|open_url", hosted).lines.empty());
}

TEST(Gate, HandsTheAdmittingGrantsAndTheSplitIdentifierOn) {
  // Kept in a variable because get_if returns a pointer into the verdict, which has to outlive the
  // checks below.
  auto judged = judge("plugin:notification|notify", "https://app.veltrano.ai/x");
  auto* admitted = std::get_if<bridge::Admitted>(&judged.verdict);
  ASSERT_NE(admitted, nullptr);
  EXPECT_EQ(admitted->service, "notification");
  EXPECT_EQ(admitted->command, "notify");
  // A local page matches the local grant only.
  ASSERT_EQ(admitted->grants.size(), 1u);
  EXPECT_EQ(admitted->grants[0].origin, config::OriginKind::local);
}

TEST(AccessResolution, AdmitsARemotePageOnlyThroughAMatchingRemoteGrant) {
  const auto& rules = configuration().access_rules;
  // A remote origin under the hosted address (only reachable with another
  // front end, but the grant must work as written).
  const bridge::CallOrigin remote{config::OriginKind::remote,
                                  *url::Url::parse("https://app.veltrano.ai/page")};
  // Calls resolve_access directly with a remote origin. notify has a remote grant whose pattern
  // fits this address; app|version has none, so the same page is refused there.
  const bridge::CallSite site{"main", "main", remote};
  auto notify = bridge::resolve_access(rules, "plugin:notification|notify", site);
  ASSERT_TRUE(notify.has_value());
  ASSERT_EQ(notify->size(), 1u);
  EXPECT_EQ((*notify)[0].origin, config::OriginKind::remote);
  EXPECT_FALSE(bridge::resolve_access(rules, "plugin:app|version", site).has_value());

  const bridge::CallOrigin elsewhere{config::OriginKind::remote,
                                     *url::Url::parse("https://evil.ai/page")};
  EXPECT_FALSE(bridge::resolve_access(rules, "plugin:notification|notify",
                                      bridge::CallSite{"main", "main", elsewhere})
                   .has_value());
}

TEST(AccessResolution, DeniedWinsOverAllowedForTheSitesItMatches) {
  // A copy, since the rules of the shared configuration serve the other tests as well.
  config::AccessRules rules = configuration().access_rules;
  // The question mark stands for one character, so "ma?n" matches "main", the window of the calls
  // below. A local page in that window is otherwise admitted to plugin:app|name, so the refusal
  // can come only from this entry.
  config::CommandGrant deny_other_windows{.origin = config::OriginKind::local,
                                          .url_pattern = nullptr,
                                          .window_patterns = {"ma?n"},
                                          .webview_patterns = {},
                                          .scope = std::nullopt};
  rules.denied["plugin:app|name"].push_back(deny_other_windows);
  const auto local = bridge::CallOrigin::local();
  EXPECT_FALSE(
      bridge::resolve_access(rules, "plugin:app|name", {"main", "main", local}).has_value());
  // The denial is for local pages only; the other identifiers are untouched.
  EXPECT_TRUE(
      bridge::resolve_access(rules, "plugin:app|version", {"main", "main", local}).has_value());
}

TEST(AccessResolution, MatchesAWebviewPatternWhenTheWindowPatternFails) {
  config::CommandGrant grant{.origin = config::OriginKind::local,
                             .url_pattern = nullptr,
                             .window_patterns = {"main"},
                             .webview_patterns = {"side-*"},
                             .scope = std::nullopt};
  const auto local = bridge::CallOrigin::local();
  // One fitting label is enough: here "side-1" fits "side-*" though the window does not fit, and
  // in the next line the reverse. "mainx" and "side" fit neither pattern, and an unknown origin is
  // refused even with a fitting window.
  EXPECT_TRUE(bridge::grant_matches(grant, {"other", "side-1", local}));
  EXPECT_TRUE(bridge::grant_matches(grant, {"main", "x", local}));
  EXPECT_FALSE(bridge::grant_matches(grant, {"mainx", "side", local}));
  EXPECT_FALSE(bridge::grant_matches(grant, {"main", "main", bridge::CallOrigin::unknown()}));
}

TEST(Identifier, SplitsAtTheFirstBarAfterThePrefix) {
  struct Case {
    const char* identifier;
    bool service_command;
    const char* service;
    const char* command;
  };
  // Without a bar the whole rest is the service and the command is empty. With several, the first
  // one divides: plugin:a|b|c gives service "a" and command "b|c". Empty parts still count as a
  // split; a missing prefix gives no result at all.
  const Case cases[] = {
      {"plugin:app|version", true, "app", "version"},
      {"plugin:a|b|c", true, "a", "b|c"},
      {"plugin:app", true, "app", ""},
      {"plugin:|x", true, "", "x"},
      {"plugin:", true, "", ""},
      {"plugin-app|version", false, "", ""},
      {"app|version", false, "", ""},
  };
  for (const auto& c : cases) {
    auto split = bridge::split_identifier(c.identifier);
    ASSERT_EQ(split.has_value(), c.service_command) << c.identifier;
    // The rows without the prefix end here, as they have no parts to compare.
    if (!split) continue;
    EXPECT_EQ(split->service, c.service) << c.identifier;
    EXPECT_EQ(split->command, c.command) << c.identifier;
  }
}

}  // namespace
