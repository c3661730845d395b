/*
 * Checks how a click on a notification becomes an outcome, and how a wait for that outcome ends.
 * The first tests cover the mapping alone, from buttons to a layout and from an activation to an
 * outcome. The wait tests go through Rig, which supplies a clock and a delivered list moved by
 * hand, so no real time passes. There a wait is begun, may be marked delivered, and ends through a
 * click, a check, eviction by newer waits or abandon_all, with its callback given the outcome.
 */
#include "shell/notification/notification_waits.hpp"

#include <gtest/gtest.h>

#include <set>

namespace shell {
namespace {

using namespace std::chrono_literals;
using Kind = NotificationOutcome::Kind;

// Id and label share the index but differ in text, "id1" beside "Label 1", so a mix-up of the two
// shows in a comparison.
std::vector<NotificationButton> buttons(int count) {
  std::vector<NotificationButton> out;
  for (int i = 0; i < count; ++i) {
    out.push_back({"id" + std::to_string(i), "Label " + std::to_string(i)});
  }
  return out;
}

TEST(NotificationButtons, NoneOneOrOptions) {
  EXPECT_EQ(layout_buttons({}), ButtonLayout{});
  // A lone button is shown with its own label and no drop-down. With three, the labels move into a
  // drop-down behind a button named "Options".
  EXPECT_EQ(layout_buttons(buttons(1)), (ButtonLayout{true, "Label 0", {}}));
  EXPECT_EQ(layout_buttons(buttons(3)),
            (ButtonLayout{true, "Options", {"Label 0", "Label 1", "Label 2"}}));
}

struct ActivationCase {
  const char* name;
  int button_count;
  Activation activation;
  NotificationOutcome expected;
};

TEST(NotificationButtons, ActivationMapsToOutcome) {
  using A = Activation::Kind;
  const NotificationOutcome closed{Kind::closed, {}};
  // A drop-down identifier is the button's index in plain decimal, so "1" of two buttons gives
  // "id1". Text that is no such index, or is out of range, ends as closed and never picks a
  // button. A single button has no drop-down, so even "0" is refused there.
  const ActivationCase cases[] = {
      {"body click", 2, {A::content_clicked, {}}, {Kind::tapped, {}}},
      {"body click, no buttons", 0, {A::content_clicked, {}}, {Kind::tapped, {}}},
      {"single button", 1, {A::action_button_clicked, {}}, {Kind::action, "id0"}},
      {"Options itself picks nothing", 2, {A::action_button_clicked, {}}, closed},
      {"second of the drop-down", 2, {A::additional_action_clicked, "1"}, {Kind::action, "id1"}},
      {"first of the drop-down", 3, {A::additional_action_clicked, "0"}, {Kind::action, "id0"}},
      {"entry past the end", 2, {A::additional_action_clicked, "2"}, closed},
      {"not our identifier", 2, {A::additional_action_clicked, "Label 1"}, closed},
      {"signed index", 2, {A::additional_action_clicked, "-1"}, closed},
      {"leading zero", 2, {A::additional_action_clicked, "01"}, closed},
      {"huge index", 2, {A::additional_action_clicked, "99999999999999999999"}, closed},
      {"drop-down without one", 1, {A::additional_action_clicked, "0"}, closed},
      {"typed reply", 2, {A::replied, {}}, closed},
      {"nothing", 2, {A::none, {}}, closed},
  };
  for (const auto& c : cases) {
    const auto got = outcome_of(c.activation, buttons(c.button_count));
    EXPECT_EQ(got.kind, c.expected.kind) << c.name;
    EXPECT_EQ(got.action_id, c.expected.action_id) << c.name;
  }
}

TEST(NotificationButtons, DropDownIdentifiersRoundTrip) {
  // Twelve buttons give the indexes 0 to 11, so identifiers of two digits are covered too.
  const auto many = buttons(12);
  for (std::size_t i = 0; i < many.size(); ++i) {
    const auto got =
        outcome_of({Activation::Kind::additional_action_clicked, drop_down_identifier(i)}, many);
    EXPECT_EQ(got.action_id, many[i].id);
  }
}

// A centre whose delivered list and clock the test moves.
struct Rig {
  // The clock and the list come before waits because its two lambdas read them: members are built
  // in this order and destroyed in reverse. The lambdas hold this, so a Rig must stay where it was
  // made.
  std::chrono::steady_clock::time_point now{};
  std::set<std::string> listed;
  std::vector<std::pair<std::string, NotificationOutcome>> reported;
  NotificationWaits waits{[this] { return now; },
                          [this](std::string_view id) { return listed.contains(std::string(id)); }};

  void begin(const std::string& id, int count = 2) {
    waits.begin(id, buttons(count),
                [this, id](NotificationOutcome outcome) { reported.emplace_back(id, outcome); });
  }
  void deliver(const std::string& id) {
    // Listed first, then reported as delivered: a delivered wait whose id is not on the list
    // counts as dismissed at the next check.
    listed.insert(id);
    waits.delivered(id);
  }
  void advance(std::chrono::milliseconds step) {
    now += step;
    // Moving the clock reports nothing by itself; expiry and a notification leaving the list are
    // noticed when check runs.
    waits.check();
  }
};

TEST(NotificationWaits, EndsOnClickPickOrLeavingTheList) {
  Rig rig;
  rig.begin("tap");
  rig.begin("pick");
  rig.begin("dismissed");
  for (const char* id : {"tap", "pick", "dismissed"}) rig.deliver(id);
  rig.advance(500ms);
  EXPECT_TRUE(rig.reported.empty());

  EXPECT_TRUE(rig.waits.activated("tap", {Activation::Kind::content_clicked, {}}));
  EXPECT_TRUE(rig.waits.activated("pick", {Activation::Kind::additional_action_clicked, "1"}));
  rig.listed.erase("dismissed");
  // Long after the delivery window: a delivered notification is not timed out.
  rig.advance(10s);

  ASSERT_EQ(rig.reported.size(), 3U);
  EXPECT_EQ(rig.reported[0].second.kind, Kind::tapped);
  EXPECT_EQ(rig.reported[1].second.action_id, "id1");
  // The two clicks were reported as they came; the dismissal was found later, in the check, so it
  // is third.
  EXPECT_EQ(rig.reported[2].first, "dismissed");
  EXPECT_EQ(rig.reported[2].second.kind, Kind::closed);
  EXPECT_EQ(rig.waits.size(), 0U);
  // Each wait ends once: a late click finds nothing.
  EXPECT_FALSE(rig.waits.activated("tap", {Activation::Kind::content_clicked, {}}));
  EXPECT_EQ(rig.reported.size(), 3U);
}

TEST(NotificationWaits, UndeliveredIsGivenUpAfterTheWindow) {
  Rig rig;
  rig.begin("late");
  // The window is two seconds. 1500 ms and 499 ms make 1999 ms, still waiting; one more makes 2000
  // ms, and the wait ends with none, not closed.
  rig.advance(1500ms);
  EXPECT_TRUE(rig.reported.empty());
  rig.advance(499ms);
  EXPECT_TRUE(rig.reported.empty());
  rig.advance(1ms);
  ASSERT_EQ(rig.reported.size(), 1U);
  EXPECT_EQ(rig.reported[0].second.kind, Kind::none);
}

TEST(NotificationWaits, FloodEndsTheOldestAndStaysBounded) {
  Rig rig;
  // The first five begins past the bound push out "0" to "4" one at a time, each reported as it
  // goes.
  for (std::size_t i = 0; i < NotificationWaits::max_waits + 5; ++i) rig.begin(std::to_string(i));
  EXPECT_EQ(rig.waits.size(), NotificationWaits::max_waits);
  ASSERT_EQ(rig.reported.size(), 5U);
  EXPECT_EQ(rig.reported.front().first, "0");
  EXPECT_EQ(rig.reported.back().first, "4");
  rig.waits.abandon_all();
  // The five evicted and the max_waits abandoned add up to one report for each begin.
  EXPECT_EQ(rig.reported.size(), NotificationWaits::max_waits + 5);
  EXPECT_EQ(rig.waits.size(), 0U);
}

TEST(NotificationWaits, CallbackMayStartAnotherWait) {
  Rig rig;
  // The callback adds a wait while check is still at work on the table. The one wait left is
  // "second": it began at the current time, so its own window has just opened.
  rig.waits.begin("first", buttons(1), [&rig](NotificationOutcome) { rig.begin("second"); });
  rig.advance(2s);
  EXPECT_EQ(rig.waits.size(), 1U);
}

TEST(NotificationIdentity, BundleIdentifierOrTerminal) {
  // The bundle identifier is used only if the flag is true and the text is not empty; otherwise
  // Terminal's identifier stands in.
  EXPECT_EQ(notification_identity("ai.veltrano.app", true), "ai.veltrano.app");
  EXPECT_EQ(notification_identity("ai.veltrano.app", false), "com.apple.Terminal");
  EXPECT_EQ(notification_identity("", true), "com.apple.Terminal");
}

}  // namespace
}  // namespace shell
