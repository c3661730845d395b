/*
 * Checks that open panel settings follow the two flags of a file input, and that navigations and
 * responses which would become downloads are cancelled. Plain values go in and results are
 * compared, so no web view or panel is needed.
 */
#include <gtest/gtest.h>

#include "shell/download_rule.hpp"
#include "shell/open_panel_settings.hpp"

namespace shell {
namespace {

TEST(OpenPanel, AsksExactlyWhatTheInputAsks) {
  for (bool multiple : {false, true}) {
    for (bool directories : {false, true}) {
      const auto got = open_panel_settings({multiple, directories});
      EXPECT_TRUE(got.choose_files);
      EXPECT_EQ(got.allow_multiple, multiple);
      EXPECT_EQ(got.choose_directories, directories);
      EXPECT_FALSE(got.filter_by_type);
      EXPECT_TRUE(got.application_modal);
    }
  }
}

struct ResponseCase {
  bool can_show;
  const char* disposition;
  LoadDecision expected;
};

// can_show set to false cancels whatever the disposition says, even "inline". Otherwise only the
// type before the first ';' decides, with blanks trimmed and case ignored: " \tAttachment
// ;filename=a" cancels, while "attachments" loads.
TEST(Downloads, NothingIsSaved) {
  EXPECT_EQ(navigation_action_decision(true), LoadDecision::cancel);
  EXPECT_EQ(navigation_action_decision(false), LoadDecision::allow);
  const ResponseCase cases[] = {
      {true, "", LoadDecision::allow},
      {true, "inline", LoadDecision::allow},
      {true, "inline; filename=attachment.txt", LoadDecision::allow},
      {true, "attachment", LoadDecision::cancel},
      {true, "ATTACHMENT; filename=\"a.zip\"", LoadDecision::cancel},
      {true, " \tAttachment ;filename=a", LoadDecision::cancel},
      {true, "attachments", LoadDecision::allow},
      {false, "", LoadDecision::cancel},
      {false, "inline", LoadDecision::cancel},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(response_decision(c.can_show, c.disposition), c.expected) << c.disposition;
  }
  // A huge hostile header is read once, linearly.
  EXPECT_EQ(response_decision(true, std::string(1 << 20, ' ') + "attachment"),
            LoadDecision::cancel);
}

}  // namespace
}  // namespace shell
