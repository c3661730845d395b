/*
 * Checks how a page's call is read from either of two carriers, a scheme request or a text
 * message, and how the answer is written back. A scheme request yields either a direct answer with
 * a status or a call for the bridge; a message yields a call or nothing. Both readers apply the
 * same limits on size and depth, but they treat a bad body differently: the scheme reader passes
 * the call on with null arguments, while the message reader drops it.
 */
#include "shell/bridge_transport.hpp"

#include <gtest/gtest.h>

namespace shell::transport {
namespace {

const url::Url& front_end() {
  static const url::Url address = *url::Url::parse("https://app.veltrano.ai/");
  return address;
}

TEST(SchemeRequest, DirectAnswersBeforeTheBridge) {
  // The method is matched exactly: lower-case post gets the same refusal as GET or an empty
  // method.
  struct Case {
    const char* method;
    int status;
  } cases[] = {{"OPTIONS", status_no_content},
               {"GET", status_wrong_method},
               {"", status_wrong_method},
               {"post", status_wrong_method}};
  for (const auto& c : cases) {
    auto got = read_scheme_request({.method = c.method}, "main");
    ASSERT_TRUE(std::holds_alternative<DirectAnswer>(got)) << c.method;
    EXPECT_EQ(std::get<DirectAnswer>(got).status, c.status) << c.method;
  }
}

TEST(SchemeRequest, ReadsTheCallFromHeadersPathAndBody) {
  // The escapes %3A and %7C stand for the colon and the bar, so the path decodes to
  // plugin:notification|notify. The one label passed in fills both the window and the web-view
  // label.
  auto got = read_scheme_request({.method = "POST",
                                  .path = "/plugin%3Anotification%7Cnotify",
                                  .origin = "https://app.veltrano.ai",
                                  .key = "k",
                                  .body = R"({"options":{"title":"t"}})"},
                                 "main");
  ASSERT_TRUE(std::holds_alternative<bridge::Call>(got));
  const auto& call = std::get<bridge::Call>(got);
  EXPECT_EQ(call.identifier, "plugin:notification|notify");
  EXPECT_EQ(call.arguments["options"]["title"], "t");
  EXPECT_EQ(call.page_address, "https://app.veltrano.ai");
  EXPECT_EQ(call.window_label, "main");
  EXPECT_EQ(call.webview_label, "main");
  EXPECT_EQ(call.key, "k");
}

TEST(SchemeRequest, HostileBodiesAreBounded) {
  // One level past the limit, while shallow sits exactly on it: the limit itself is still allowed.
  const std::string deep =
      std::string(max_call_depth + 1, '[') + std::string(max_call_depth + 1, ']');
  const std::string shallow = std::string(max_call_depth, '[') + std::string(max_call_depth, ']');
  const std::string big(max_call_bytes + 1, ' ');
  // Too large: refused with a clear answer, whether the transport cut it or not.
  for (bool truncated : {false, true}) {
    // Either sign is enough alone. The truncated case carries a short, valid {} and is refused for
    // its flag; the other is one byte over the limit with the flag off.
    auto got =
        read_scheme_request({.method = "POST",
                             .body = truncated ? std::string_view("{}") : std::string_view(big),
                             .body_truncated = truncated},
                            "main");
    ASSERT_TRUE(std::holds_alternative<DirectAnswer>(got));
    EXPECT_EQ(std::get<DirectAnswer>(got).status, status_too_large);
  }
  // Too deep, or not JSON: the call goes on with no arguments, which every
  // command refuses with its argument error.
  for (const std::string& body : {deep, std::string("{\"a\":"), std::string("\xFF")}) {
    auto got = read_scheme_request({.method = "POST", .path = "/x", .body = body}, "main");
    ASSERT_TRUE(std::holds_alternative<bridge::Call>(got));
    EXPECT_TRUE(std::get<bridge::Call>(got).arguments.is_null());
  }
  auto fine = read_scheme_request({.method = "POST", .path = "/x", .body = shallow}, "main");
  EXPECT_TRUE(std::get<bridge::Call>(fine).arguments.is_array());
}

TEST(SchemeRequest, CommandPath) {
  // Hex digits may be in either case and the leading slash may be missing. A cut-off escape, one
  // that is not hex, or an encoded NUL empties the whole result instead of leaving a partial name.
  struct Case {
    const char* path;
    const char* expected;
  } cases[] = {
      {"/plugin%3Aapp%7Cversion", "plugin:app|version"},
      {"plugin%3aapp%7cversion", "plugin:app|version"},
      {"/plugin:app|version", "plugin:app|version"},
      {"/a%2", ""},
      {"/a%", ""},
      {"/a%zz", ""},
      {"/a%00b", ""},
      {"/", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(command_of_path(c.path), c.expected) << c.path;
}

TEST(Nesting, StringsDoNotCount) {
  // The escaped quote does not end the second string, so its brackets are still text and the real
  // depth is 1.
  EXPECT_FALSE(nests_deeper_than(R"(["[[[[", "\"[[["])", 1));
  EXPECT_TRUE(nests_deeper_than("[[]]", 1));
  // Surplus closers must not push the count below zero: after five of them, the one opener still
  // makes a depth of no more than 1.
  EXPECT_FALSE(nests_deeper_than("]]]]][", 1));
}

TEST(Message, CallerIsLocalOnlyWhenBothSidesAre) {
  const std::string text =
      R"({"cmd":"plugin:app|version","args":{},"key":"k","origin":"https://app.veltrano.ai"})";
  const std::string foreign =
      R"({"cmd":"plugin:app|version","args":{},"key":"k","origin":"https://evil.example"})";
  // The page address is kept only when the main frame is local and the message's own origin
  // matches the front end. Otherwise it becomes the text "null", yet the call is still read, with
  // its command and key intact.
  struct Case {
    const std::string& message;
    bool main_frame_local;
    const char* page_address;
  } cases[] = {
      {text, true, "https://app.veltrano.ai"},
      {text, false, "null"},
      {foreign, true, "null"},
  };
  for (const auto& c : cases) {
    auto call = read_message(c.message, c.main_frame_local, front_end(), "main");
    ASSERT_TRUE(call);
    EXPECT_EQ(call->page_address, c.page_address);
    EXPECT_EQ(call->identifier, "plugin:app|version");
    EXPECT_EQ(call->key, "k");
  }
  // With no front-end address to compare against, even a local main frame counts as foreign.
  EXPECT_EQ(read_message(text, true, std::nullopt, "main")->page_address, "null");
  for (const std::string& bad :
       {std::string("[]"), std::string("\"x\""), std::string("{"),
        std::string(max_call_depth + 2, '{'), std::string(max_call_bytes + 1, ' ')}) {
    // Only the first 8 characters are printed, as two of these inputs are as long as the limits.
    EXPECT_FALSE(read_message(bad, true, front_end(), "main")) << bad.substr(0, 8);
  }
}

TEST(Answers, EnvelopesAndHeaders) {
  EXPECT_EQ(reply_envelope(true, 1), R"({"ok":true,"value":1})");
  // The keys come out in alphabetical order, so error stands before ok here, and ok before value
  // above.
  EXPECT_EQ(reply_envelope(false, "no"), R"({"error":"no","ok":false})");
  // Invalid UTF-8 in a page's text never breaks the answer.
  EXPECT_EQ(answer_body(std::string("a\xFF")), "\"a\xEF\xBF\xBD\"");
  bool cors = false;
  for (const auto& [name, value] : answer_headers()) cors |= name == "Access-Control-Allow-Origin";
  EXPECT_TRUE(cors);
}

}  // namespace
}  // namespace shell::transport
