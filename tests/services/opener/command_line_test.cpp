#include "services/opener/command_line.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "services/opener/messages.hpp"

namespace {

using services::opener::build_command_line;
using services::opener::CommandLine;
using services::opener::OpenerSettings;
using services::opener::quote_command_line;
namespace messages = services::opener::messages;

const OpenerSettings kNoSeparator{"/usr/bin/xdg-open", ""};
const OpenerSettings kWithSeparator{"/usr/bin/open", "--"};

struct Case {
  const OpenerSettings* settings;
  std::string text;
  // Either the command line or the refusal text.
  CommandLine command_line;
  std::string_view refusal;
};

TEST(BuildCommandLine, HandsTheTextOverAsOneArgumentOrRefuses) {
  const std::string nul_text("https://a.example/\0x", 20);
  const Case cases[] = {
      {&kNoSeparator,
       "https://example.com/?a=1&b=2",
       {"/usr/bin/xdg-open", "https://example.com/?a=1&b=2"},
       {}},
      {&kNoSeparator, "", {"/usr/bin/xdg-open", ""}, {}},
      {&kNoSeparator, "a b; rm -rf ~ $(x)", {"/usr/bin/xdg-open", "a b; rm -rf ~ $(x)"}, {}},
      {&kNoSeparator, "x-y", {"/usr/bin/xdg-open", "x-y"}, {}},
      // Without an end of options a leading "-" would be an option: "--help"
      // even exits 0 having opened nothing.
      {&kNoSeparator, "-", {}, messages::refused_option_like},
      {&kNoSeparator, "--help", {}, messages::refused_option_like},
      {&kNoSeparator, "-x.html", {}, messages::refused_option_like},
      // After a separator it is an operand like any other.
      {&kWithSeparator, "--help", {"/usr/bin/open", "--", "--help"}, {}},
      {&kWithSeparator,
       "https://example.com/",
       {"/usr/bin/open", "--", "https://example.com/"},
       {}},
      // An argument would end at the NUL: what arrived is not what was asked.
      {&kNoSeparator, nul_text, {}, messages::refused_nul_byte},
      {&kWithSeparator, nul_text, {}, messages::refused_nul_byte},
      {&kNoSeparator, std::string("\0", 1), {}, messages::refused_nul_byte},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    const auto built = build_command_line(*c.settings, c.text);
    if (c.refusal.empty()) {
      ASSERT_TRUE(built.has_value()) << built.error();
      EXPECT_EQ(*built, c.command_line);
    } else {
      ASSERT_FALSE(built.has_value());
      EXPECT_EQ(built.error(), c.refusal);
    }
  }
}

TEST(QuoteCommandLine, QuotesEachArgumentAndEscapesQuotes) {
  EXPECT_EQ(quote_command_line({"/usr/bin/xdg-open", "https://example.com/"}),
            R"("/usr/bin/xdg-open" "https://example.com/")");
  EXPECT_EQ(quote_command_line({"/usr/bin/open", "--", ""}), R"("/usr/bin/open" "--" "")");
  EXPECT_EQ(quote_command_line({"p", R"(a" "b\)"}), R"("p" "a\" \"b\\")");
}

}  // namespace
