// Decoding what a page sends, up to the gate's verdict: the bounds on the
// arguments, the message transport's envelope, the request path.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "bridge/arguments.hpp"
#include "bridge/gate.hpp"
#include "bridge/identifier.hpp"
#include "bridge/json_bounds.hpp"
#include "bridge/limits.hpp"
#include "bridge/message_decoder.hpp"
#include "bridge/messages.hpp"
#include "config/configuration.hpp"

namespace {

constexpr char run_key[] = "0123456789abcdefghij";
constexpr std::size_t depth = bridge::limits::max_argument_depth;

std::string nested(std::size_t levels, char open = '[', char close = ']') {
  return std::string(levels, open) + std::string(levels, close);
}

// An object `levels` deep: {"a":{"a":...{}}}.
std::string nested_objects(std::size_t levels) {
  std::string text;
  for (std::size_t i = 1; i < levels; ++i) text += "{\"a\":";
  text += "{}";
  text += std::string(levels - 1, '}');
  return text;
}

std::string envelope(std::string_view cmd, std::string_view key, std::string_view args) {
  return nlohmann::json{{"cmd", cmd}, {"origin", "https://app.veltrano.ai"}, {"key", key}}.dump() +
         "\n" + std::string(args);
}

// A head of exactly `bytes` bytes: the identifier padded to fit.
std::string head_of_size(std::size_t bytes) {
  const std::string empty = nlohmann::json{{"cmd", ""}, {"origin", "o"}, {"key", run_key}}.dump();
  return nlohmann::json{
      {"cmd", std::string(bytes - empty.size(), 'c')}, {"origin", "o"}, {"key", run_key}}
      .dump();
}

std::string fault_of(std::string_view text) {
  auto decoded = bridge::decode_arguments(text);
  if (decoded) return "ok";
  switch (decoded.error()) {
    case bridge::ArgumentsFault::not_json:
      return "not_json";
    case bridge::ArgumentsFault::too_large:
      return "too_large";
    case bridge::ArgumentsFault::too_deep:
      return "too_deep";
  }
  return "?";
}

TEST(ArgumentBounds, ScanCountsOnlyRealNestingAndStopsAtTheBounds) {
  struct Row {
    std::string text;
    std::string expected;
  };
  const std::string big(bridge::limits::max_argument_bytes, ' ');
  const std::vector<Row> rows = {
      {"{}", "ok"},
      {"{\"options\":{\"title\":\"hi\"}}", "ok"},
      {nested(depth), "ok"},
      {nested(depth + 1), "too_deep"},
      {nested_objects(depth), "ok"},
      {nested_objects(depth + 1), "too_deep"},
      // What crashed the process: ~60,000 levels without the key.
      {nested(60000), "too_deep"},
      {std::string(60000, '['), "too_deep"},
      // Brackets inside strings, escaped quotes and backslashes do not nest.
      {"[\"" + std::string(1000, '[') + "\"]", "ok"},
      {"[\"\\\"" + std::string(1000, '{') + "\"]", "ok"},
      {"[\"\\\\\"," + nested(depth) + "]", "too_deep"},
      // Closers never drive the count below zero and so hide no opener.
      {std::string(1000, ']') + nested(depth + 1), "too_deep"},
      // Size: the bound itself passes the scan, one more byte does not.
      {big, "not_json"},
      {big + " ", "too_large"},
      {"[" + std::string(bridge::limits::max_argument_bytes - 2, '0') + "]", "not_json"},
      // What arguments that serialise to nothing arrive as.
      {"", "not_json"},
      {"{\"a\":", "not_json"},
      {"[\"\\ud83d\"]", "not_json"},  // a lone surrogate escape
      {"{\"t\":\"\\ufffd\"}", "ok"},
      {"5", "ok"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(fault_of(row.text), row.expected) << row.text.substr(0, 80);
  }
}

TEST(MessageEnvelope, TakesAFlatHeadOfStringsThenTheArguments) {
  auto ok = bridge::decode_message(envelope("plugin:app|version", run_key, "{\"a\":1}"));
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->call.identifier, "plugin:app|version");
  EXPECT_EQ(ok->call.key, run_key);
  EXPECT_EQ(ok->claimed_origin, "https://app.veltrano.ai");
  EXPECT_EQ(ok->call.arguments, (nlohmann::json{{"a", 1}}));
  EXPECT_FALSE(ok->call.arguments_fault);
  EXPECT_EQ(ok->call.call_id, "");
  EXPECT_FALSE(ok->call.resent);

  // Line breaks inside the arguments belong to them.
  auto lines = bridge::decode_message(envelope("plugin:app|version", run_key, "{\n\"a\":\n1}"));
  ASSERT_TRUE(lines);
  EXPECT_EQ(lines->call.arguments, (nlohmann::json{{"a", 1}}));

  auto resent = bridge::decode_message(R"({"cmd":"a","origin":"o","key":"k","call":"f00d:7"})" +
                                       std::string("\n{}"));
  ASSERT_TRUE(resent);
  EXPECT_EQ(resent->call.call_id, "f00d:7");
  EXPECT_TRUE(resent->call.resent);

  for (const std::string& raw : {
           std::string(""),
           std::string("[]"),
           std::string("\"x\""),
           // No line break: no head.
           std::string(R"({"cmd":"a","origin":"o","key":"k"})"),
           // The former form, arguments inside the envelope.
           std::string(R"({"cmd":"a","origin":"o","key":"k","args":"{}"})"),
           std::string(R"({"cmd":"a","origin":"o"})") + "\n{}",
           std::string(R"({"cmd":1,"origin":"o","key":"k"})") + "\n{}",
           std::string(R"({"cmd":"a","origin":"o","key":"k","call":7})") + "\n{}",
           std::string(R"(["cmd","origin","key"])") + "\n{}",
           // A nested head is refused by the scan before anything is parsed.
           R"({"cmd":"a","origin":"o","key":"k","x":)" + nested(60000) + "}\n{}",
       }) {
    EXPECT_FALSE(bridge::decode_message(raw)) << raw.substr(0, 80);
  }
}

// The envelope is refused on its size alone, before anything of it is
// parsed; its head has a bound of its own, and the arguments keep theirs.
TEST(MessageEnvelope, SizeBoundsOfTheHeadAndTheWhole) {
  constexpr std::size_t head_bound = bridge::limits::max_envelope_head_bytes;
  constexpr std::size_t args_bound = bridge::limits::max_argument_bytes;
  static_assert(bridge::limits::max_envelope_bytes == head_bound + 1 + args_bound);
  const std::string args_at_bound = "[" + std::string(args_bound - 2, ' ') + "]";
  struct Row {
    std::string raw;
    std::string expected;  // "refused", or the call's arguments fault ("none")
  };
  const std::vector<Row> rows = {
      {head_of_size(head_bound) + "\n{}", "none"},
      {head_of_size(head_bound + 1) + "\n{}", "refused"},
      {head_of_size(64) + "\n" + args_at_bound, "none"},
      {head_of_size(64) + "\n" + args_at_bound + " ", "too_large"},
      // The largest envelope: a head and arguments each at their bound.
      {head_of_size(head_bound) + "\n" + args_at_bound, "none"},
      {head_of_size(head_bound) + "\n" + args_at_bound + " ", "refused"},
      // A small head with arguments up to the whole bound: the arguments'
      // own bound answers, as on the request transport.
      {head_of_size(64) + "\n" + std::string(bridge::limits::max_envelope_bytes - 65, ' '),
       "too_large"},
      {head_of_size(64) + "\n" + std::string(bridge::limits::max_envelope_bytes - 64, ' '),
       "refused"},
  };
  for (const auto& row : rows) {
    auto decoded = bridge::decode_message(row.raw);
    std::string outcome = "refused";
    if (decoded) {
      outcome = !decoded->call.arguments_fault                                        ? "none"
                : *decoded->call.arguments_fault == bridge::ArgumentsFault::too_large ? "too_large"
                                                                                      : "other";
    }
    EXPECT_EQ(outcome, row.expected) << row.raw.size();
  }
}

TEST(MessageEnvelope, KeepsANulInTheIdentifierAndArgumentFaultsForTheGate) {
  auto with_nul =
      bridge::decode_message(envelope(std::string("plugin:app|version\0", 19), run_key, "{}"));
  ASSERT_TRUE(with_nul);
  EXPECT_EQ(with_nul->call.identifier, std::string("plugin:app|version\0", 19));

  auto deep = bridge::decode_message(envelope("plugin:app|version", "no key", nested(60000)));
  ASSERT_TRUE(deep);
  EXPECT_EQ(deep->call.arguments_fault, bridge::ArgumentsFault::too_deep);
  EXPECT_TRUE(deep->call.arguments.is_null());
}

TEST(RequestPath, DecodesEveryEscapeAndKeepsBrokenOnes) {
  const std::pair<std::string, std::string> rows[] = {
      {"/plugin%3Aapp%7Cversion", "plugin:app|version"},
      {"/plugin%3Aapp%7Cversion%00", std::string("plugin:app|version\0", 19)},
      {"/a%00b%00", std::string("a\0b\0", 4)},
      {"plugin%3aapp", "plugin:app"},
      {"/%EF%BF%BD", "\xEF\xBF\xBD"},
      {"/50%", "50%"},
      {"/%4", "%4"},
      {"/%zz%4g", "%zz%4g"},
      {"/", ""},
      {"", ""},
  };
  for (const auto& [path, expected] : rows) {
    EXPECT_EQ(bridge::identifier_from_path(path), expected) << path;
  }
}

// The gate answers a caller without the key nothing, whatever its
// arguments; an admitted caller gets the argument error; a refused one the
// refusal it would get anyway.
TEST(GateOnDecodedMessages, AnswersArgumentFaultsOnlyToAnAdmittedCaller) {
  static const config::Configuration configuration = *config::build_configuration();
  std::vector<std::string> lines;
  bridge::Gate gate(bridge::BridgeKey::from_text(run_key), configuration.access_rules,
                    configuration.settings.front_end_address,
                    [&lines](std::string_view line) { lines.emplace_back(line); });
  struct Row {
    std::string identifier;
    std::string key;
    std::string args;
    std::string expected;
  };
  const std::string too_deep =
      bridge::messages::unreadable_arguments(bridge::ArgumentsFault::too_deep, "notify");
  const std::vector<Row> rows = {
      {"plugin:notification|notify", "wrong", nested(60000), "unanswered"},
      {"plugin:notification|notify", "", "", "unanswered"},
      {"plugin:notification|notify", run_key, nested(60000), too_deep},
      {"plugin:notification|notify", run_key, nested(depth + 1), too_deep},
      {"plugin:notification|notify", run_key, "",
       "invalid args for command `notify`: the arguments are not a JSON value"},
      {"plugin:app|version", run_key, std::string(bridge::limits::max_argument_bytes + 1, ' '),
       "invalid args for command `version`: the arguments are larger than 4194304 bytes"},
      {"plugin:opener|open_url", run_key, nested(60000),
       "Command plugin:opener|open_url not allowed by ACL"},
      {std::string("plugin:app|version\0", 19), run_key, "{}",
       std::string("Command plugin:app|version\0 not allowed by ACL", 46)},
      {"greet", run_key, "", "Command greet not found"},
      {"plugin:notification|notify", run_key, nested(depth), "admitted"},
  };
  for (const auto& row : rows) {
    auto decoded = bridge::decode_message(envelope(row.identifier, row.key, row.args));
    ASSERT_TRUE(decoded);
    decoded->call.page_address = decoded->claimed_origin;
    decoded->call.window_label = decoded->call.webview_label = "main";
    const bridge::Verdict verdict = gate.judge(decoded->call);
    std::string outcome = "admitted";
    if (std::holds_alternative<bridge::Unanswered>(verdict)) outcome = "unanswered";
    if (auto* refused = std::get_if<bridge::Refused>(&verdict)) outcome = refused->text;
    EXPECT_EQ(outcome, row.expected) << row.identifier << " / " << row.args.substr(0, 40);
  }
}

}  // namespace

namespace {

// The identifier's bound is the same as on the request transport: one
// above it is marked and not kept, so that the gate answers it with its
// one text.
TEST(MessageDecoder, MarksAnIdentifierAboveItsBound) {
  constexpr std::size_t bound = bridge::limits::max_identifier_bytes;
  for (std::size_t bytes : {bound - 1, bound, bound + 1, std::size_t{60} << 10}) {
    auto decoded = bridge::decode_message(envelope(std::string(bytes, 'c'), run_key, "{}"));
    ASSERT_TRUE(decoded) << bytes;
    EXPECT_EQ(decoded->call.identifier_too_long, bytes > bound) << bytes;
    EXPECT_EQ(decoded->call.identifier.size(), bytes > bound ? 0 : bytes) << bytes;
  }
}

}  // namespace
