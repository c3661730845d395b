// The service between the bridge and the desktop's notification centre. The
// centre is recorded here (the real one needs a desktop notification
// server; the end-to-end tests drive it); everything else is the real code.
#include "services/notification/notification_service.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <set>

#include "shell/app.hpp"

namespace {

using nlohmann::json;
using services::notification::NotificationService;
using Kind = shell::NotificationOutcome::Kind;

// Keeps the callback beside the notification so that a test can play the user's answer later, and
// more than once.
struct Shown {
  shell::DesktopNotification notification;
  shell::OutcomeCallback on_outcome;
};

// Showing never produces an outcome by itself. Nothing reaches a listener until the test calls the
// stored callback, which lets a test change the listeners between the showing and the answer.
class RecordingCenter final : public shell::NotificationCenter {
 public:
  void show(shell::DesktopNotification notification, shell::OutcomeCallback on_outcome) override {
    shown.push_back({std::move(notification), std::move(on_outcome)});
  }
  std::vector<Shown> shown;
};

// Satisfies the context's interface; a child process handed to it is never reported as finished.
class NoReaper final : public shell::ChildReaper {
 public:
  void watch(pid_t, std::function<void(int)>) override {}
};

// `center` is public because the tests read what was shown straight from it, while the service
// sees it through the interface.
class Context final : public shell::ServiceContext {
 public:
  Context() : configuration_(*config::build_configuration()) {}
  const config::Configuration& configuration() const override { return configuration_; }
  shell::ChildReaper& child_reaper() override { return reaper_; }
  shell::NotificationCenter& notification_center() override { return center; }
  shell::LaunchActivation& launch_activation() override { return activation_; }
  RecordingCenter center;

 private:
  config::Configuration configuration_;
  NoReaper reaper_;
  shell::NoLaunchActivation activation_;
};

// The optionals separate "answered with null" from "not answered": a command that resolves with
// null leaves an engaged optional holding a null value.
struct Answer : shell::Responder {
  void resolve(json value) override { resolved = std::move(value); }
  void reject(json error) override { rejected = std::move(error); }
  std::optional<json> resolved;
  std::optional<json> rejected;
};

// Messages the service sent on page channels, in order.
using Sent = std::vector<std::pair<std::uint32_t, json>>;

class NotificationServiceTest : public ::testing::Test {
 protected:
  // googletest builds a new fixture for each test, so context and service are new each time. The
  // assertion keeps the test body from running on a service that failed to set up.
  void SetUp() override { ASSERT_TRUE(service.setup(context)); }

  // Calls `command` as the bridge would; nullopt when the service does not
  // handle it.
  std::optional<std::shared_ptr<Answer>> call(const std::string& command, json arguments,
                                              Sent* sent = nullptr) {
    // Shared, since the invocation holds the responder and the test still needs to read the answer
    // after the invocation is gone.
    auto answer = std::make_shared<Answer>();
    shell::Invocation invocation;
    invocation.service = "notification";
    invocation.command = command;
    invocation.arguments = std::move(arguments);
    invocation.window_label = "main";
    invocation.webview_label = "main";
    invocation.responder = answer;
    // The pointer is captured by value and may be used long after this call, when an outcome
    // arrives. A `Sent` passed here must therefore outlive the last outcome the test plays.
    // Without one, messages are dropped.
    invocation.send_to_channel = [sent](std::uint32_t channel, json message) {
      if (sent != nullptr) sent->emplace_back(channel, std::move(message));
    };
    if (!service.handle(invocation)) return std::nullopt;
    return answer;
  }
  // Uses EXPECT and ADD_FAILURE because the fatal ASSERT macros need a function that returns void.
  // The placeholder text at the end lets the caller's comparison fail as well, instead of reading
  // an empty optional.
  json resolved(const std::string& command, json arguments, Sent* sent = nullptr) {
    auto answer = call(command, std::move(arguments), sent);
    EXPECT_TRUE(answer && (*answer)->resolved) << command;
    if (answer && (*answer)->rejected) ADD_FAILURE() << (*answer)->rejected->dump();
    return answer && (*answer)->resolved ? *(*answer)->resolved : json("(no answer)");
  }
  // The fallback text covers both a command that was not handled and one that resolved, so either
  // shows up in the comparison with the expected explanation.
  std::string rejection(const std::string& command, json arguments) {
    auto answer = call(command, std::move(arguments));
    if (!answer || !(*answer)->rejected) return "(not rejected)";
    return (*answer)->rejected->get<std::string>();
  }
  // Only registers the type; whether its buttons appear also depends on a listener for
  // "actionPerformed" being present when `notify` runs.
  void register_two_actions() {
    resolved(
        "register_action_types",
        {{"types",
          {{{"id", "chat"},
            {"actions",
             {{{"id", "reply"}, {"title", "Reply"}}, {{"id", "mute"}, {"title", "Mute"}}}}}}}});
  }

  Context context;
  NotificationService service;
};

TEST_F(NotificationServiceTest, HandlesItsSevenCommandsAndLeavesTheOtherTenToTheBridge) {
  // The two permission commands answer in different forms, one with a word and one with a boolean.
  EXPECT_EQ(resolved("request_permission", json::object()), "granted");
  EXPECT_EQ(resolved("is_permission_granted", json::object()), true);
  // The list is optional, but when it is sent its entries are checked: the id "1" as a string is
  // refused though 1 passes.
  EXPECT_EQ(resolved("remove_active", json::object()), nullptr);
  EXPECT_EQ(resolved("remove_active", {{"notifications", {{{"id", 1}}}}}), nullptr);
  EXPECT_EQ(rejection("remove_active", {{"notifications", {{{"id", "1"}}}}}),
            "invalid args `notifications` for command `remove_active`: invalid type: string "
            "\"1\", expected i32");
  // For these, handle() returns false and call() gives nullopt, so the service neither resolves
  // nor rejects them. `show` is among them: displaying goes through `notify`.
  for (const char* command :
       {"batch", "cancel", "check_permissions", "create_channel", "delete_channel", "get_active",
        "get_pending", "list_channels", "permission_state", "show"}) {
    EXPECT_FALSE(call(command, json::object())) << command;
  }
  EXPECT_TRUE(context.center.shown.empty());
}

TEST_F(NotificationServiceTest, NotifyShowsTitleBodyAndSoundAndAnswersNull) {
  EXPECT_EQ(resolved("notify", {{"options", {{"title", "Hi"}}}}), nullptr);
  EXPECT_EQ(resolved("notify",
                     {{"options",
                       {{"body", "b"}, {"sound", "bell"}, {"icon", "x.png"}, {"silent", true}}}}),
            nullptr);
  // The references below point into this vector, so no further notification may be shown while
  // they are in use.
  ASSERT_EQ(context.center.shown.size(), 2u);
  const auto& plain = context.center.shown[0].notification;
  EXPECT_EQ(plain.title, "Hi");
  // An absent body becomes an empty text, whereas an absent sound stays without a value.
  EXPECT_EQ(plain.body, "");
  EXPECT_EQ(plain.sound, std::nullopt);
  const auto& untitled = context.center.shown[1].notification;
  EXPECT_EQ(untitled.title, "VELTRANO AI");  // the product's name
  EXPECT_EQ(untitled.body, "b");
  // The sound is handed on even though this notification also asks to be silent.
  EXPECT_EQ(untitled.sound, "bell");
  // Nobody listens: no buttons, no wait.
  EXPECT_TRUE(untitled.buttons.empty());
  EXPECT_FALSE(context.center.shown[1].on_outcome);
}

TEST_F(NotificationServiceTest, NotifyArgumentErrorsShowNothing) {
  // The text in front of the last explanation names the argument and the command. What follows it
  // for a wrong value is the reader's own wording, so a change there also shows up here.
  EXPECT_EQ(rejection("notify", json::object()),
            "invalid args `options` for command `notify`: command notify missing required key "
            "options");
  EXPECT_EQ(rejection("notify", {{"options", {{"title", 5}}}}),
            "invalid args `options` for command `notify`: invalid type: integer `5`, expected a "
            "string");
  EXPECT_EQ(rejection("notify", {{"options", {{"silent", nullptr}}}}),
            "invalid args `options` for command `notify`: invalid type: null, expected a boolean");
  EXPECT_EQ(rejection("notify", {{"options", {{"id", 1.5}}}}),
            "invalid args `options` for command `notify`: invalid type: floating point `1.5`, "
            "expected i32");
  // Arguments are read in full before anything is shown, so a refused call leaves no trace on the
  // desktop.
  EXPECT_TRUE(context.center.shown.empty());
}

TEST_F(NotificationServiceTest, ActionTypesAreIgnoredUnlessSomePageListens) {
  register_two_actions();
  // The type is registered and named correctly; the missing listener alone is what removes the
  // buttons and the callback.
  resolved("notify", {{"options", {{"title", "t"}, {"actionTypeId", "chat"}}}});
  ASSERT_EQ(context.center.shown.size(), 1u);
  EXPECT_TRUE(context.center.shown[0].notification.buttons.empty());
  EXPECT_FALSE(context.center.shown[0].on_outcome);
}

TEST_F(NotificationServiceTest, AListenerWithoutActionsGetsNoWaitAndNoButtons) {
  Sent sent;
  // The number after the prefix is the channel id, here 3, on which the page would receive its
  // events.
  resolved("register_listener", {{"event", "actionPerformed"}, {"handler", "__CHANNEL__:3"}},
           &sent);
  // With a listener in place, buttons still need a type with actions. One call names a type nobody
  // registered and the other names none; both are shown as plain notifications rather than
  // refused.
  resolved("notify", {{"options", {{"title", "t"}, {"actionTypeId", "unregistered"}}}});
  resolved("notify", {{"options", {{"title", "t"}}}});
  for (const auto& shown : context.center.shown) {
    EXPECT_TRUE(shown.notification.buttons.empty());
    EXPECT_FALSE(shown.on_outcome);
  }
  EXPECT_TRUE(sent.empty());
}

TEST_F(NotificationServiceTest, AnAnswerReachesEveryListenerInOrderUntilRemoved) {
  Sent sent;
  register_two_actions();
  // Events go out through the sender of the call that registered the listener, which is why `sent`
  // is passed here and not to `notify`. Channel 7 is registered before 2, so the order below
  // proves registration order, not numeric order. Channel 8 listens to another event and must stay
  // out.
  resolved("register_listener", {{"event", "actionPerformed"}, {"handler", "__CHANNEL__:7"}},
           &sent);
  resolved("register_listener", {{"event", "somethingElse"}, {"handler", "__CHANNEL__:8"}}, &sent);
  resolved("register_listener", {{"event", "actionPerformed"}, {"handler", "__CHANNEL__:2"}},
           &sent);
  resolved("notify", {{"options", {{"body", "b"}, {"actionTypeId", "chat"}}}});
  ASSERT_EQ(context.center.shown.size(), 1u);
  auto& first = context.center.shown[0];
  ASSERT_EQ(first.notification.buttons.size(), 2u);
  EXPECT_EQ(first.notification.buttons[0].label, "Reply");
  EXPECT_EQ(first.notification.buttons[1].id, "mute");
  ASSERT_TRUE(first.on_outcome);

  // The action id comes from the button and is passed on as `actionId`; with two matching
  // listeners one answer makes two messages.
  first.on_outcome({.kind = Kind::action, .action_id = "mute"});
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].first, 7u);
  EXPECT_EQ(sent[1].first, 2u);
  // Refers to an element of `sent`, so it may be used only up to the clear further down.
  const json& event = sent[0].second;
  EXPECT_EQ(event["actionId"], "mute");
  EXPECT_TRUE(event["inputValue"].is_null());
  // The event carries the full record, including options the page never set.
  EXPECT_EQ(event["notification"].size(), 23u);
  EXPECT_EQ(event["notification"]["body"], "b");
  EXPECT_EQ(event["notification"]["title"], nullptr);  // as received, not as shown
  // The random id drawn for the page is in the event.
  EXPECT_TRUE(event["notification"]["id"].is_number_integer());

  // The list is read when the answer arrives, not when the notification
  // was shown.
  resolved("remove_listener", {{"event", "actionPerformed"}, {"channelId", 7}});
  sent.clear();
  // The same callback is used again, so the service must not use it up on the first answer. A tap
  // on the notification itself has no action id and is reported as "tap".
  first.on_outcome({.kind = Kind::tapped, .action_id = {}});
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].first, 2u);
  EXPECT_EQ(sent[0].second["actionId"], "tap");

  sent.clear();
  // Closing the notification, or an outcome of no kind, is not an action, so the remaining
  // listener hears nothing.
  first.on_outcome({.kind = Kind::closed, .action_id = {}});
  first.on_outcome({.kind = Kind::none, .action_id = {}});
  EXPECT_TRUE(sent.empty());
}

TEST_F(NotificationServiceTest, DrawnIdsAreFreshAndAGivenIdIsKept) {
  Sent sent;
  register_two_actions();
  resolved("register_listener", {{"event", "actionPerformed"}, {"handler", "__CHANNEL__:1"}},
           &sent);
  // Shown first, so its event is also the first sent. The given id is negative to show that it
  // isn't confused with a missing one.
  resolved("notify", {{"options", {{"id", -12}, {"actionTypeId", "chat"}}}});
  for (int i = 0; i < 20; ++i) resolved("notify", {{"options", {{"actionTypeId", "chat"}}}});
  for (auto& shown : context.center.shown)
    shown.on_outcome({.kind = Kind::tapped, .action_id = {}});
  // One event for the given id and 20 for the drawn ones, all to a single listener.
  ASSERT_EQ(sent.size(), 21u);
  EXPECT_EQ(sent[0].second["notification"]["id"], -12);
  std::set<std::int64_t> drawn;
  for (std::size_t i = 1; i < sent.size(); ++i) {
    drawn.insert(sent[i].second["notification"]["id"].get<std::int64_t>());
  }
  // Allows one repeat among 20 draws. With 190 pairs and 2^32 values, even a single repeat has a
  // chance of about 4 in 100 million.
  EXPECT_GE(drawn.size(), 19u);  // 32 random bits each: a repeat is all but impossible
}

TEST_F(NotificationServiceTest, ListenerAndActionTypeArgumentsAreChecked) {
  // A bare number isn't enough for a channel: the prefix is required even though the id could be
  // read without it.
  EXPECT_EQ(rejection("register_listener", {{"event", "actionPerformed"}, {"handler", "7"}}),
            "invalid args `handler` for command `register_listener`: invalid channel value `7`, "
            "expected a string in the `__CHANNEL__:ID` format");
  EXPECT_EQ(rejection("register_listener", {{"handler", "__CHANNEL__:1"}}),
            "invalid args `event` for command `register_listener`: command register_listener "
            "missing required key event");
  EXPECT_EQ(rejection("remove_listener", {{"event", "actionPerformed"}, {"channelId", -1}}),
            "invalid args `channelId` for command `remove_listener`: invalid value: integer `-1`, "
            "expected u32");
  // A bad entry anywhere in the list keeps every entry of the call out.
  EXPECT_EQ(rejection("register_action_types",
                      {{"types",
                        {{{"id", "chat"}, {"actions", {{{"id", "a"}, {"title", "A"}}}}},
                         {{"actions", json::array()}}}}}),
            "invalid args `types` for command `register_action_types`: missing field `id`");
  // With a listener in place, the only thing left that can keep the buttons away is the type
  // itself. Their absence therefore proves that the valid "chat" entry was not stored when its
  // neighbour was refused.
  resolved("register_listener", {{"event", "actionPerformed"}, {"handler", "__CHANNEL__:1"}});
  resolved("notify", {{"options", {{"actionTypeId", "chat"}}}});
  EXPECT_TRUE(context.center.shown.at(0).notification.buttons.empty());
}

}  // namespace
