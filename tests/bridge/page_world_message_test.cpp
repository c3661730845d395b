// The page-world message transport (WKWebView before macOS 11): the reply
// reference in front of the envelope, and the answer as a script.
#include "bridge/page_world_message.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "bridge/bridge_key.hpp"
#include "bridge/bridge_script.hpp"
#include "bridge/limits.hpp"
#include "bridge/message_decoder.hpp"

namespace {

using bridge::max_page_world_message_bytes;
using bridge::max_reply_reference_bytes;
using bridge::split_page_world_message;

// The head line alone, without the line break that ends it: each test adds that break itself,
// since the decoder takes a text without one as having no head.
const std::string head =
    R"({"cmd":"plugin:notification|notify","origin":"https://app.veltrano.ai","key":"k"})";

TEST(PageWorldMessage, TheReferenceComesOffAndTheEnvelopeDecodesAsBefore) {
  // Only the first line break ends the reference. The second one, between head and arguments, has
  // to stay in the envelope, or decode_message would find no head in it.
  const std::string raw = "0123456789abcdef:12\n" + head + "\n{\"a\":1}";
  auto split = split_page_world_message(raw);
  ASSERT_TRUE(split);
  EXPECT_EQ(split->reference, "0123456789abcdef:12");
  auto decoded = bridge::decode_message(split->envelope);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->call.identifier, "plugin:notification|notify");
  EXPECT_EQ(decoded->call.key, "k");
  EXPECT_EQ(decoded->claimed_origin, "https://app.veltrano.ai");
}

TEST(PageWorldMessage, ATextWithoutAReadableReferenceHasNoAnswer) {
  // Each row fails on its first line, whatever follows. In the last one the carriage return counts
  // as part of the reference, so a CRLF line end is refused too.
  const std::string unreadable[] = {
      "",
      "no line break at all",
      "\n" + head,    // empty reference
      "ABC:1\n{}",    // upper case
      "abc:-1\n{}",   // a sign
      "abc 1\n{}",    // a blank
      "\"a\":1\n{}",  // a quote would end the script's string
      "a\\\n{}",      // so would a backslash
      "abc:1\r\n{}",
  };
  for (const std::string& raw : unreadable) {
    EXPECT_FALSE(split_page_world_message(raw)) << raw;
  }
  // The letter a is allowed in a reference, so length alone decides here: the bound passes, one
  // letter more does not.
  const std::string longest(max_reply_reference_bytes, 'a');
  EXPECT_TRUE(split_page_world_message(longest + "\n{}"));
  EXPECT_FALSE(split_page_world_message(longest + "a\n{}"));
}

TEST(PageWorldMessage, TheWholeTextIsBoundedBeforeItIsRead) {
  // The reference and its line break count towards the bound, so the filler is the bound less the
  // whole prefix. Blanks are no JSON value, yet the split succeeds: it leaves judging the
  // arguments to the decoder.
  const std::string prefix = "abc:1\n" + head + "\n";
  std::string largest = prefix + std::string(max_page_world_message_bytes - prefix.size(), ' ');
  EXPECT_TRUE(split_page_world_message(largest));
  largest += ' ';
  EXPECT_FALSE(split_page_world_message(largest));
}

TEST(PageWorldMessage, TheAnswerIsAScriptOfAsciiWhateverTheReplyHolds) {
  // The reply is JSON text handed over as a string literal, so its own quotes are escaped once
  // more. No reply becomes the bare null, which a quoted text can't be mistaken for.
  EXPECT_EQ(bridge::page_world_reply_script("ab:3", std::string(R"({"ok":true,"value":null})")),
            R"(window.__VELTRANO_BRIDGE_REPLY__("ab:3", "{\"ok\":true,\"value\":null}");)");
  EXPECT_EQ(bridge::page_world_reply_script("ab:3", std::nullopt),
            "window.__VELTRANO_BRIDGE_REPLY__(\"ab:3\", null);");
  // A line separator, a quote, a script end tag and invalid UTF-8.
  const std::string script =
      bridge::page_world_reply_script("ab:4", std::string("\xE2\x80\xA8\"</script>\xFF"));
  // The loop variable is unsigned on purpose: as a signed char, a byte such as 0xFF would be
  // negative and pass the comparison.
  for (unsigned char c : script) EXPECT_LT(c, 0x80) << script;
  EXPECT_NE(script.find(R"(\u2028\"</script>\ufffd")"), std::string::npos) << script;
}

TEST(PageWorldMessage, ThePageSenderCarriesTheKeyAndTheNamesTheNativeSideUses) {
  auto key = bridge::BridgeKey::generate();
  ASSERT_TRUE(key);
  const std::string script = bridge::prepare_page_sender_script(*key);
  // Searched for with its quotes, so the key must stand as a complete string literal and not
  // merely somewhere inside a longer one.
  EXPECT_NE(script.find('"' + std::string(key->reveal()) + '"'), std::string::npos);
  EXPECT_EQ(script.find("@VELTRANO_"), std::string::npos);
  EXPECT_NE(script.find(std::string(bridge::page_world_reply_function)), std::string::npos);
  EXPECT_NE(script.find("handlers." + std::string(bridge::message_handler_name)),
            std::string::npos);
  EXPECT_NE(script.find(std::to_string(bridge::limits::max_envelope_head_bytes)),
            std::string::npos);
}

}  // namespace
