// The request transport's decoding: what a request must show before its
// body is read, and what reaches the gate.
#include "bridge/request_decoder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "bridge/messages.hpp"

namespace {

constexpr char run_key[] = "0123456789abcdefghij";

struct Decoded {
  bridge::RequestOutcome outcome;
  bool body_read = false;
  std::vector<bridge::Call> judged;
};

// A gate of the key alone, refusing one identifier; what it saw is kept.
Decoded decode(const bridge::RequestHead& head, std::string body = "{}") {
  Decoded out;
  out.outcome = bridge::decode_request(
      head,
      [&out](const bridge::Call& call) -> bridge::Verdict {
        out.judged.push_back(call);
        if (call.key != run_key) return bridge::Unanswered{};
        if (call.identifier == "plugin:opener|open_url") return bridge::Refused{"refused"};
        return bridge::Admitted{};
      },
      [&out, &body](std::size_t limit) {
        out.body_read = true;
        return body.substr(0, limit + 1);
      },
      bridge::RequestLabels{"main", "main"});
  return out;
}

bridge::RequestHead keyed(std::string_view path = "/plugin%3Aapp%7Cversion") {
  return {.method = "POST",
          .path = path,
          .origin = "https://app.veltrano.ai",
          .key = run_key,
          .content_type = "application/json"};
}

// Each of these is settled from the head alone: the body, where a hostile
// frame's Blob would crash the web view's hand-over, is never touched.
TEST(RequestDecoder, RefusesFromTheHeadWithoutReadingTheBody) {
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
       with([](auto& h) { h.key.reset(), h.content_type.reset(); }), 2},
      {"wrong key", with([](auto& h) { h.key = "0123456789abcdefghiJ"; }), 2},
      {"empty key", with([](auto& h) { h.key = ""; }), 2},
      {"key with a NUL appended", with([](auto& h) { h.key = std::string_view(run_key, 21); }), 2},
      {"FormData", with([](auto& h) { h.content_type = "multipart/form-data; boundary=x"; }), 3},
      {"Blob without a type", with([](auto& h) { h.content_type.reset(); }), 3},
      {"text/plain", with([](auto& h) { h.content_type = "text/plain;charset=UTF-8"; }), 3},
      {"json prefix only", with([](auto& h) { h.content_type = "application/jsonx"; }), 3},
      {"refused by the gate", with([](auto& h) { h.path = "/plugin%3Aopener%7Copen_url"; }), 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Decoded d = decode(c.head);
    EXPECT_EQ(d.outcome.index(), c.expected_index);
    EXPECT_FALSE(d.body_read);
  }
}

// The gate sees the call without arguments, whatever the body; a missing
// key reaches it as an empty one, so that the mismatch is reported.
TEST(RequestDecoder, TheGateJudgesTheHeadOnce) {
  for (std::optional<std::string_view> key :
       {std::optional<std::string_view>("wrong"), std::optional<std::string_view>()}) {
    auto head = keyed();
    head.key = key;
    head.content_type = "multipart/form-data";
    Decoded d = decode(head);
    EXPECT_TRUE(std::holds_alternative<bridge::request::Unanswered>(d.outcome));
    ASSERT_EQ(d.judged.size(), 1u);
    EXPECT_EQ(d.judged[0].key, key.value_or(""));
    EXPECT_EQ(d.judged[0].identifier, "plugin:app|version");
    EXPECT_EQ(d.judged[0].page_address, "https://app.veltrano.ai");
    EXPECT_TRUE(d.judged[0].arguments.is_null());
  }
  Decoded refused = decode(keyed("/plugin%3Aopener%7Copen_url"));
  EXPECT_EQ(std::get<bridge::request::Refused>(refused.outcome).text, "refused");
}

TEST(RequestDecoder, AKeyedJsonRequestBecomesTheCall) {
  auto head = keyed();
  head.content_type = "Application/JSON ; charset=utf-8";
  Decoded d = decode(head, R"({"options":{"title":"t"}})");
  ASSERT_TRUE(std::holds_alternative<bridge::Call>(d.outcome));
  const auto& call = std::get<bridge::Call>(d.outcome);
  EXPECT_EQ(call.identifier, "plugin:app|version");
  EXPECT_EQ(call.arguments["options"]["title"], "t");
  EXPECT_EQ(call.page_address, "https://app.veltrano.ai");
  EXPECT_EQ(call.window_label, "main");
  EXPECT_EQ(call.key, run_key);
}

TEST(RequestDecoder, WithoutAnOriginThePageIsUnknown) {
  auto head = keyed();
  head.origin.reset();
  Decoded d = decode(head);
  ASSERT_TRUE(std::holds_alternative<bridge::Call>(d.outcome));
  EXPECT_EQ(std::get<bridge::Call>(d.outcome).page_address, "");
}

TEST(RequestDecoder, BodiesUpToTheCapAreReadAndLargerOnesRefused) {
  const std::string at_cap = "\"" + std::string(bridge::max_request_body_bytes - 2, 'a') + "\"";
  Decoded fits = decode(keyed(), at_cap);
  ASSERT_TRUE(std::holds_alternative<bridge::Call>(fits.outcome));
  EXPECT_TRUE(std::get<bridge::Call>(fits.outcome).arguments.is_string());

  // Larger: the same argument fault as a message of that size, answered by
  // the gate once the caller is admitted.
  Decoded over = decode(keyed(), at_cap + " ");
  ASSERT_TRUE(std::holds_alternative<bridge::Call>(over.outcome));
  EXPECT_EQ(std::get<bridge::Call>(over.outcome).arguments_fault,
            bridge::ArgumentsFault::too_large);
}

TEST(RequestDecoder, UnparsableArgumentsArriveAsNull) {
  for (std::string body : {"", "{", "[1,", "\xff", "{\"a\":\"\\ud83d\"}"}) {
    SCOPED_TRACE(body);
    Decoded d = decode(keyed(), body);
    ASSERT_TRUE(std::holds_alternative<bridge::Call>(d.outcome));
    EXPECT_TRUE(std::get<bridge::Call>(d.outcome).arguments.is_null());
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
    ASSERT_TRUE(std::holds_alternative<bridge::Call>(d.outcome));
    EXPECT_EQ(std::get<bridge::Call>(d.outcome).identifier, c.identifier);
  }
}

}  // namespace
