/*
 * Follows a notification action from the decision to offer buttons to the message a page receives.
 * The listener list decides whether an answer is wanted, and that flag, with the registered action
 * types, decides which buttons appear. The outcome is then reduced to an action id, wrapped in an
 * event with the notification's options, and sent to the matching listeners. Recording callbacks
 * stand in for the pages.
 */
#include "services/notification/action_event.hpp"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;
using namespace services::notification;
using Kind = shell::NotificationOutcome::Kind;

// The callback keeps the raw pointer, so the vector must outlive the listener. With the default
// null pointer messages are dropped, which suits tests that only look at registration.
Listener listener(const char* event, std::uint32_t channel,
                  std::vector<std::pair<std::uint32_t, json>>* sent = nullptr) {
  return {.event = event, .channel = channel, .send = [sent](std::uint32_t c, json message) {
            if (sent) sent->emplace_back(c, std::move(message));
          }};
}

TEST(ActionEvent, TheAnswerIsWantedOnlyWhileSomePageListensForActionPerformed) {
  ListenerList listeners;
  EXPECT_FALSE(response_wanted(listeners));
  // Near misses: a longer name and a different capital must not count, so the event name has to
  // match exactly.
  listeners.add(listener("actionPerformed2", 1));
  listeners.add(listener("ActionPerformed", 2));
  EXPECT_FALSE(response_wanted(listeners));
  listeners.add(listener("actionPerformed", 3));
  EXPECT_TRUE(response_wanted(listeners));
  listeners.remove("actionPerformed", 2);  // another channel: nothing removed
  EXPECT_TRUE(response_wanted(listeners));
  listeners.remove("actionPerformed", 3);
  EXPECT_FALSE(response_wanted(listeners));
}

TEST(ActionEvent, ButtonsComeFromTheNamedTypeInOrderAndOnlyWhenTheAnswerIsWanted) {
  ActionTypeRegistry types;
  types.register_types(*read_action_types(json::parse(R"([
    {"id": "two", "actions": [{"id": "yes", "title": "Yes"}, {"id": "no", "title": "No"}]},
    {"id": "none", "actions": []}])")));
  struct Case {
    bool wanted;
    std::optional<std::string> type;
    std::vector<std::string> labels;
  };
  // Four different causes lead to no buttons: the answer is not wanted, no type is named, the type
  // is unknown, or it has no actions.
  const Case cases[] = {
      {true, "two", {"Yes", "No"}}, {false, "two", {}}, {true, std::nullopt, {}},
      {true, "unknown", {}},        {true, "none", {}},
  };
  for (const auto& c : cases) {
    NotificationOptions options;
    options.action_type_id = c.type;
    std::vector<std::string> labels;
    for (const auto& button : buttons_for(c.wanted, options, types)) labels.push_back(button.label);
    EXPECT_EQ(labels, c.labels) << c.wanted << " " << c.type.value_or("(none)");
  }
  NotificationOptions two;
  two.action_type_id = "two";
  auto buttons = buttons_for(true, two, types);
  // The loop above compares labels only; this checks that the id travels with its button.
  EXPECT_EQ(buttons[1].id, "no");
}

TEST(ActionEvent, OnlyAClickOrAPickIsReported) {
  EXPECT_EQ(reported_action({.kind = Kind::tapped, .action_id = {}}), "tap");
  EXPECT_EQ(reported_action({.kind = Kind::action, .action_id = "mute"}), "mute");
  // An action whose id is "tap" is still reported by its own id.
  EXPECT_EQ(reported_action({.kind = Kind::action, .action_id = "tap"}), "tap");
  EXPECT_EQ(reported_action({.kind = Kind::closed, .action_id = {}}), std::nullopt);
  EXPECT_EQ(reported_action({.kind = Kind::none, .action_id = {}}), std::nullopt);
}

TEST(ActionEvent, TheEventCarriesTheWholeNotificationAndGoesToEachListenerInOrder) {
  NotificationOptions options;
  options.id = 42;
  options.body = "hello";
  const json event = action_performed_event("reply", event_record(options));
  EXPECT_EQ(event["actionId"], "reply");
  EXPECT_TRUE(event["inputValue"].is_null());
  // The key has to be present with a null value, not left out. Together with the size of 3 below,
  // this fixes the exact set of keys.
  EXPECT_TRUE(event.contains("inputValue"));
  EXPECT_EQ(event["notification"], options_record(options));
  EXPECT_EQ(event["notification"]["id"], 42);
  EXPECT_EQ(event["notification"]["title"], nullptr);
  EXPECT_EQ(event.size(), 3u);

  std::vector<std::pair<std::uint32_t, json>> sent;
  ListenerList listeners;
  listeners.add(listener("actionPerformed", 9, &sent));
  listeners.add(listener("other", 5, &sent));
  listeners.add(listener("actionPerformed", 4, &sent));
  deliver_action_event(listeners, event);
  // Stops before the indexing below if a message is missing. Channel 5 listens for another event,
  // and 9 before 4 shows that delivery follows the order of adding, not the channel number.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].first, 9u);
  EXPECT_EQ(sent[1].first, 4u);
  EXPECT_EQ(sent[1].second, event);
}

}  // namespace
