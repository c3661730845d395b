// The request transport's decoding: what a request must show before its
// arguments are read, and what reaches the gate. The body is never read:
// the decoder is not even given a way to.
#include "bridge/request_decoder.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "bridge/limits.hpp"
#include "bridge/messages.hpp"

namespace {

constexpr char run_key[] = "0123456789abcdefghij";

struct Decoded {
  bridge::RequestOutcome outcome;
  std::vector<bridge::Call> judged;
};

// A gate of the key alone, refusing one identifier; what it saw is kept.
Decoded decode(const bridge::RequestHead& head) {
  Decoded out;
  out.outcome = bridge::decode_request(
      head,
      [&out](const bridge::Call& call) -> bridge::Verdict {
        out.judged.push_back(call);
        if (call.key != run_key) return bridge::Unanswered{};
        if (call.identifier == "plugin:opener|open_url") return bridge::Refused{"refused"};
        return bridge::Admitted{};
      },
      bridge::RequestLabels{"main", "main"});
  return out;
}

// The head carries the arguments header `text`; `reads` counts how often the
// decoder asked for it.
void set_arguments(bridge::RequestHead& head, std::string text,
                   std::shared_ptr<int> reads = std::make_shared<int>(0)) {
  head.arguments_size = text.size();
  head.read_arguments = [text = std::move(text), reads] {
    ++*reads;
    return text;
  };
}

void drop_arguments(bridge::RequestHead& head) {
  head.arguments_size.reset();
  head.read_arguments = nullptr;
}

bridge::RequestHead keyed(std::string_view path = "/plugin%3Aapp%7Cversion",
                          std::string arguments = "%7B%7D") {
  bridge::RequestHead head{.method = "POST",
                           .path = path,
                           .origin = "https://app.veltrano.ai",
                           .key = run_key,
                           .call_id = std::nullopt,
                           .arguments_size = std::nullopt,
                           .read_arguments = nullptr};
  set_arguments(head, std::move(arguments));
  return head;
}

// Each of these is settled from the head alone.
TEST(RequestDecoder, RefusesFromTheHead) {
  struct Case {
    const char* name;
    bridge::RequestHead head;
    std::size_t expected_index;  // in RequestOutcome
  };
  auto with = [](auto change) {
    bridge::RequestHead head = keyed();
    change(head);
    return head;
  };
  const Case cases[] = {
      {"preflight", with([](auto& h) { h.method = "OPTIONS", h.key.reset(); }), 0},
      {"GET", with([](auto& h) { h.method = "GET"; }), 1},
      {"lower-case post", with([](auto& h) { h.method = "post"; }), 1},
      {"no key (a no-cors request cannot carry one)",
       with([](auto& h) { h.key.reset(), drop_arguments(h); }), 2},
      {"wrong key", with([](auto& h) { h.key = "0123456789abcdefghiJ"; }), 2},
      {"empty key", with([](auto& h) { h.key = ""; }), 2},
      {"key with a NUL appended", with([](auto& h) { h.key = std::string_view(run_key, 21); }), 2},
      // A body alone (a Blob, FormData, text) carries no arguments.
      {"no arguments header", with([](auto& h) { drop_arguments(h); }), 3},
      {"refused by the gate", with([](auto& h) { h.path = "/plugin%3Aopener%7Copen_url"; }), 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Decoded d = decode(c.head);
    EXPECT_EQ(d.outcome.index(), c.expected_index);
  }
  EXPECT_EQ(
      std::get<bridge::request::Refused>(decode(with([](auto& h) { drop_arguments(h); })).outcome)
          .text,
      bridge::messages::request_without_arguments);
}

// The gate sees the call without arguments, whatever they are; a missing
// key reaches it as an empty one, so that the mismatch is reported.
TEST(RequestDecoder, TheGateJudgesTheHeadOnce) {
  for (std::optional<std::string_view> key :
       {std::optional<std::string_view>("wrong"), std::optional<std::string_view>()}) {
    auto head = keyed();
    head.key = key;
    auto reads = std::make_shared<int>(0);
    set_arguments(head, "%7B%22a%22%3A1%7D", reads);
    Decoded d = decode(head);
    EXPECT_TRUE(std::holds_alternative<bridge::request::Unanswered>(d.outcome));
    // Without the key the arguments are not even read.
    EXPECT_EQ(*reads, 0);
    ASSERT_EQ(d.judged.size(), 1u);
    EXPECT_EQ(d.judged[0].key, key.value_or(""));
    EXPECT_EQ(d.judged[0].identifier, "plugin:app|version");
    EXPECT_EQ(d.judged[0].page_address, "https://app.veltrano.ai");
    EXPECT_TRUE(d.judged[0].arguments.is_null());
  }
  Decoded refused = decode(keyed("/plugin%3Aopener%7Copen_url"));
  EXPECT_EQ(std::get<bridge::request::Refused>(refused.outcome).text, "refused");
}

TEST(RequestDecoder, AKeyedRequestBecomesTheCall) {
  Decoded d = decode(keyed("/plugin%3Aapp%7Cversion",
                           "%7B%22options%22%3A%7B%22title%22%3A%22t%C3%A9%5Cn%22%7D%7D"));
  ASSERT_TRUE(std::holds_alternative<bridge::request::Admitted>(d.outcome));
  const auto& call = std::get<bridge::request::Admitted>(d.outcome).call;
  EXPECT_EQ(call.identifier, "plugin:app|version");
  EXPECT_EQ(call.arguments["options"]["title"], "t\xC3\xA9\n");
  EXPECT_EQ(call.page_address, "https://app.veltrano.ai");
  EXPECT_EQ(call.window_label, "main");
  EXPECT_EQ(call.key, run_key);
}

TEST(RequestDecoder, WithoutAnOriginThePageIsUnknown) {
  auto head = keyed();
  head.origin.reset();
  Decoded d = decode(head);
  ASSERT_TRUE(std::holds_alternative<bridge::request::Admitted>(d.outcome));
  EXPECT_EQ(std::get<bridge::request::Admitted>(d.outcome).call.page_address, "");
}

// The header is refused on its size before anything is decoded; what is
// decoded meets the arguments' own bound, whatever the share of escapes.
TEST(RequestDecoder, ArgumentsUpToTheBoundAreReadAndLargerOnesRefused) {
  constexpr std::size_t bound = bridge::limits::max_argument_bytes;
  auto quoted = [](std::size_t inner, std::string_view unit) {
    std::string text = "%22";
    for (std::size_t i = 0; i < inner; ++i) text += unit;
    return text + "%22";
  };
  struct Row {
    const char* name;
    std::string header;
    bool too_large;
  };
  const std::vector<Row> rows = {
      {"plain at the bound", quoted(bound - 2, "a"), false},
      {"plain one over", quoted(bound - 1, "a"), true},
      {"escaped at the bound (three times its size)", quoted(bound - 2, "%61"), false},
      {"escaped one over", quoted(bound - 1, "%61"), true},
      {"header one byte over its own bound", quoted(bound - 2, "%61") + std::string(1, ' '), true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Decoded d = decode(keyed("/plugin%3Aapp%7Cversion", row.header));
    if (row.too_large) {
      // The same argument fault as a message of that size, refused with
      // the gate's text once the caller is admitted.
      ASSERT_TRUE(std::holds_alternative<bridge::request::Refused>(d.outcome));
      EXPECT_EQ(std::get<bridge::request::Refused>(d.outcome).text,
                bridge::messages::unreadable_arguments(bridge::ArgumentsFault::too_large, ""));
    } else {
      ASSERT_TRUE(std::holds_alternative<bridge::request::Admitted>(d.outcome));
      const auto& call = std::get<bridge::request::Admitted>(d.outcome).call;
      EXPECT_FALSE(call.arguments_fault);
      EXPECT_TRUE(call.arguments.is_string());
    }
    // Judged once, before the arguments were read.
    EXPECT_EQ(d.judged.size(), 1u);
  }
}

// Arguments that are no JSON text are refused as a message's are, once the
// caller is admitted.
TEST(RequestDecoder, UnparsableArgumentsAreRefused) {
  for (std::string header : {"", "%7B", "[1,", "%FF", "%7B%22a%22:%22%5Cud83d%22%7D", "%zz"}) {
    SCOPED_TRACE(header);
    Decoded d = decode(keyed("/plugin%3Aapp%7Cversion", header));
    ASSERT_TRUE(std::holds_alternative<bridge::request::Refused>(d.outcome));
    EXPECT_EQ(std::get<bridge::request::Refused>(d.outcome).text,
              bridge::messages::unreadable_arguments(bridge::ArgumentsFault::not_json, ""));
  }
}

TEST(RequestDecoder, PercentDecodingKeepsEveryByte) {
  struct Case {
    std::string_view path, identifier;
  };
  const Case cases[] = {
      {"/plugin%3Aapp%7Cversion", "plugin:app|version"},
      {"plugin%3aapp%7cversion", "plugin:app|version"},
      {"/plugin%3Aapp%7Cversion%00", std::string_view("plugin:app|version\0", 19)},
      {"/a%", "a%"},
      {"/a%4", "a%4"},
      {"/a%zz%41", "a%zzA"},
      {"/%ED%A0%80", "\xED\xA0\x80"},
      {"/", ""},
      {"", ""},
      {"//x", "/x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    Decoded d = decode(keyed(c.path));
    ASSERT_TRUE(std::holds_alternative<bridge::request::Admitted>(d.outcome));
    EXPECT_EQ(std::get<bridge::request::Admitted>(d.outcome).call.identifier, c.identifier);
  }
}

// An identifier is judged by its size before it is decoded, and one above
// its bound reaches the gate as that and nothing else: the path is never
// decoded past its own bound, whoever calls.
TEST(RequestDecoder, IdentifiersAboveTheBoundAreNeverDecoded) {
  constexpr std::size_t bound = bridge::limits::max_identifier_bytes;
  auto escaped = [](std::size_t bytes) {
    std::string path = "/";
    for (std::size_t i = 0; i < bytes; ++i) path += "%61";
    return path;
  };
  struct Row {
    const char* name;
    std::optional<std::string> path;
    bool too_long;
  };
  const std::vector<Row> rows = {
      {"plain at the bound", "/" + std::string(bound, 'a'), false},
      {"plain one over", "/" + std::string(bound + 1, 'a'), true},
      {"escaped at the bound (three times its size)", escaped(bound), false},
      {"escaped one over", escaped(bound + 1), true},
      {"path one byte over its own bound", escaped(bound) + "a", true},
      {"32 MiB", "/" + std::string(std::size_t{32} << 20, 'a'), true},
      {"an address the transport would not take apart", std::nullopt, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    for (bool right_key : {true, false}) {
      auto head = keyed();
      head.path = row.path ? std::optional<std::string_view>(*row.path) : std::nullopt;
      if (!right_key) head.key = "wrong";
      auto reads = std::make_shared<int>(0);
      set_arguments(head, "%7B%7D", reads);
      Decoded d = decode(head);
      ASSERT_EQ(d.judged.size(), 1u);
      EXPECT_EQ(d.judged[0].identifier_too_long, row.too_long);
      if (row.too_long) {
        EXPECT_EQ(d.judged[0].identifier, "");
      } else {
        EXPECT_EQ(d.judged[0].identifier, std::string(bound, 'a'));
      }
      EXPECT_EQ(*reads, right_key ? 1 : 0);
    }
  }
}

}  // namespace
