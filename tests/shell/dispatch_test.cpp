// Page commands through the shell core: gate, task runtime, built-in and
// registered services, argument errors and channels, with a backend that
// only hands calls in.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bridge/bridge_script.hpp"
#include "bridge/json_reader.hpp"
#include "shell/app.hpp"
#include "shell/builtin/shell_queries.hpp"
#include "shell/session/call_route.hpp"
#include "shell/session/invocation.hpp"

namespace {

using Json = nlohmann::json;
// Given to the builder and sent by default with the calls below. The test for a wrong key changes
// just its last character, so a comparison that stopped early would show up there.
constexpr char run_key[] = "0123456789abcdefghij";
constexpr char hosted[] = "https://app.veltrano.ai";

class NoReaper final : public shell::ChildReaper {
 public:
  // Drops the callback, so the exit of a child would never be reported through this backend.
  void watch(pid_t, std::function<void(int)>) override {}
};

// Windows answered at once, on the calling thread.
class FixedQueries final : public shell::builtin::ShellQueries {
 public:
  // Runs the task before returning, so a query is answered without a window thread or loop.
  void on_window_thread(std::function<void()> task) override { task(); }
  std::vector<std::string> window_labels() const override { return {"main"}; }
  std::optional<shell::builtin::WindowFacts> window(std::string_view label) const override {
    // The one known label is main; the empty result for others is what the core turns into the
    // rejection "window not found: other".
    if (label != "main") return std::nullopt;
    // Facts not set here keep their defaults, and the query test relies on that: is_fullscreen
    // expects false and inner_position expects null.
    shell::builtin::WindowFacts facts;
    facts.label = "main";
    facts.title = "VELTRANO AI";
    facts.inner_size = {1280, 820};
    facts.focused = true;
    facts.always_on_top = true;
    facts.theme = "dark";
    return facts;
  }
  std::vector<shell::builtin::WebviewFacts> webviews() const override {
    // The web view sits 24 below the top of the window's content and is 796 high, which adds up to
    // the window's inner height of 820. The two differ so that a query answered from the wrong one
    // is noticed.
    return {{"main", "main", {0, 24}, {1280, 796}}};
  }
};

class SinkBackend final : public shell::Backend {
 public:
  bridge::Transport bridge_transport() const override { return transport; }
  shell::Result<void> init(const config::Configuration&) override { return {}; }
  // There is no loop: on_ready runs at once and the run ends with exit code 0.
  int run(std::function<void()> on_ready) override {
    on_ready();
    return 0;
  }
  shell::Result<void> create_window(const shell::WindowSpec& spec,
                                    const std::vector<std::string_view>&) override {
    // Keeps the spec as the core hands it over, with the scripts the core has added, so that a
    // test can look at them afterwards.
    windows.push_back(spec);
    return {};
  }
  // Stays false even for windows that create_window has recorded.
  bool has_window(std::string_view) const override { return false; }
  shell::ChildReaper& child_reaper() override { return reaper_; }
  void set_call_route(shell::CallRoute r) override { route = std::move(r); }
  // A call as a web view's session hands it to the core.
  void sink(bridge::Call call, std::shared_ptr<shell::Responder> responder,
            shell::ChannelSender channels) const {
    // Uses the route stored by set_call_route, so a call may be handed in only after the builder
    // has built the app with this backend.
    shell::take_call(route, std::move(call), std::move(responder), std::move(channels));
  }
  shell::builtin::ShellQueries* shell_queries() override { return &queries_; }

  // Public so that a test can choose the transport; it must be set before the backend is moved
  // into the builder.
  bridge::Transport transport = bridge::Transport::messages_only;
  shell::CallRoute route;
  std::vector<shell::WindowSpec> windows;

 private:
  NoReaper reaper_;
  FixedQueries queries_;
};

// The outcome of one call: value is the result when resolved is true and the error when it is
// false.
struct Reply {
  bool resolved = false;
  Json value;
};

// Lets the test's thread wait for an answer that may be given on another thread. The first answer
// settles the future; later ones are counted but otherwise dropped.
class WaitingResponder final : public shell::Responder {
 public:
  void resolve(Json value) override { settle(true, std::move(value)); }
  void reject(Json error) override { settle(false, std::move(error)); }
  // May be called once per responder, since a promise gives out its future a single time and
  // throws on a second request.
  std::future<Reply> future() { return promise_.get_future(); }
  int answers() const { return answers_; }

 private:
  void settle(bool ok, Json value) {
    // The increment returns the old count, so the first answer sees 0 and sets the promise.
    // Because it is atomic, two threads cannot both see 0; a second set_value would throw.
    if (answers_++ == 0) promise_.set_value(Reply{ok, std::move(value)});
  }
  std::promise<Reply> promise_;
  std::atomic<int> answers_{0};
};

// Stands in for the notification service: reads its arguments the way a
// real command does.
class ArgumentReadingService final : public shell::Service {
 public:
  // The part between "plugin:" and the bar in an identifier, so "plugin:notification|cancel"
  // reaches this service with the command cancel.
  std::string_view name() const override { return "notification"; }
  // Returning true means the command was known and has been answered, even if with a rejection.
  // Returning false leaves the answer to the core, which rejects with "Command show not found" for
  // a command such as show.
  bool handle(shell::Invocation& call) override {
    namespace json = bridge::json;
    if (call.command == "notify") {
      call.responder->resolve(call.window_label + "/" + call.webview_label);
    } else if (call.command == "cancel") {
      auto id = json::argument<std::int32_t>(call.arguments, "id", call.command, &json::read_i32);
      // The comma expression rejects and then returns true: a bad argument is an answer, not an
      // unknown command.
      if (!id) return call.responder->reject(id.error()), true;
      call.responder->resolve(*id);
    } else if (call.command == "register_listener") {
      auto event =
          json::argument<std::string>(call.arguments, "event", call.command, &json::read_string);
      if (!event) return call.responder->reject(event.error()), true;
      auto handler = json::argument<std::uint32_t>(call.arguments, "handler", call.command,
                                                   &json::read_channel);
      if (!handler) return call.responder->reject(handler.error()), true;
      // Sent before the resolve below; the channel test depends on this order to find all three
      // messages once the reply is in.
      for (int i = 0; i < 3; ++i) call.send_to_channel(*handler, Json{{"n", i}});
      call.responder->resolve(nullptr);
    } else if (call.command == "get_pending") {
      // Leaves the responder unanswered on purpose: the core has to catch the exception and reject
      // with its text.
      throw std::runtime_error("the service broke");
    } else {
      return false;
    }
    return true;
  }
};

// What the page would have received over channels, as pairs of channel id and message in order of
// arrival. The mutex is there because messages may come from a thread other than the test's.
struct Channels {
  std::mutex mutex;
  std::vector<std::pair<std::uint32_t, Json>> sent;
};

class Dispatch : public ::testing::Test {
 protected:
  void SetUp() override {
    shell::AppBuilder builder(bridge::BridgeKey::from_text(run_key));
    if (with_notification_) builder.register_service(std::make_unique<ArgumentReadingService>());
    auto backend = std::make_unique<SinkBackend>();
    // Taken before the backend is moved into the builder. The app owns it from then on, so this
    // pointer is good only while app_ lives.
    backend_ = backend.get();
    auto built = builder.build(*config::build_configuration(), std::move(backend));
    // A fatal check, since the next line takes the app out of the result and must not run on an
    // error.
    ASSERT_TRUE(built.has_value());
    app_.emplace(std::move(*built));
  }

  // Sends the call and waits for its answer; nullopt when none came.
  std::optional<Reply> call(std::string identifier, Json args = Json::object(),
                            std::string page = hosted, std::string key = run_key) {
    auto responder = std::make_shared<WaitingResponder>();
    auto answer = responder->future();
    backend_->sink(bridge::Call{.identifier = std::move(identifier),
                                .arguments = std::move(args),
                                .page_address = std::move(page),
                                .window_label = "main",
                                .webview_label = "main",
                                .key = std::move(key),
                                .call_id = {},
                                .resent = false,
                                .arguments_fault = std::nullopt},
                   responder, [this](std::uint32_t channel, Json message) {
                     std::lock_guard lock(channels_.mutex);
                     channels_.sent.emplace_back(channel, std::move(message));
                   });
    // A deadline for a broken build only, not a measure of speed.
    if (answer.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      // No answer is reported as an empty optional rather than a failure here, so the calling test
      // can name the command that hung.
      return std::nullopt;
    }
    return answer.get();
  }

  // Read once, in SetUp; a derived fixture has to change it before calling the base SetUp.
  bool with_notification_ = true;
  SinkBackend* backend_ = nullptr;
  std::optional<shell::App> app_;
  Channels channels_;
};

TEST_F(Dispatch, BuiltInAppServiceAnswersWithTheConfiguration) {
  struct Row {
    const char* command;
    Json expected;
  };
  // The calls carry an empty argument object, so register_listener and remove_listener must answer
  // null without asking for an event or a handler.
  const Row rows[] = {
      {"name", "VELTRANO AI"},
      {"version", "1.0.1"},
      {"identifier", app_->configuration().settings.identifier},
      {"shell_version", "1.0.1"},
      {"supports_multiple_windows", false},
      {"bundle_type", nullptr},
      {"register_listener", nullptr},
      {"remove_listener", nullptr},
  };
  for (const auto& row : rows) {
    auto reply = call(std::string("plugin:app|") + row.command);
    ASSERT_TRUE(reply.has_value()) << row.command;
    EXPECT_TRUE(reply->resolved) << row.command;
    EXPECT_EQ(reply->value, row.expected) << row.command;
  }
}

// These identifiers pass the gate, so the answer is about the command and not about permission.
// The last one, show, gets there by another way: its service is registered but returns false from
// handle.
TEST_F(Dispatch, AdmittedCommandsThatAreNotBuiltAnswerCommandNotFound) {
  for (const char* id : {"plugin:tray|new", "plugin:menu|popup", "plugin:image|from_path",
                         "plugin:path|resolve_directory", "plugin:event|emit",
                         "plugin:resources|close", "plugin:window|internal_toggle_maximize",
                         "plugin:webview|internal_toggle_devtools", "plugin:notification|show"}) {
    auto reply = call(id);
    ASSERT_TRUE(reply.has_value()) << id;
    EXPECT_FALSE(reply->resolved) << id;
    // The message names the part after the bar alone: "plugin:tray|new" gives "Command new not
    // found".
    const std::string command = std::string(id).substr(std::string(id).find('|') + 1);
    EXPECT_EQ(reply->value, "Command " + command + " not found") << id;
  }
}

TEST_F(Dispatch, WindowAndWebviewQueriesReadTheCallingWindow) {
  struct Row {
    const char* id;
    Json args;
    bool resolved;
    Json expected;
  };
  // Without a label the query is about the calling window, main; with one it is about the window
  // named. A label of the wrong type is an argument error, which differs from the text for a label
  // that is a string but matches no window.
  const Row rows[] = {
      {"plugin:window|title", Json::object(), true, "VELTRANO AI"},
      {"plugin:window|inner_size", Json::object(), true, Json{{"width", 1280}, {"height", 820}}},
      {"plugin:window|is_focused", Json::object(), true, true},
      {"plugin:window|is_fullscreen", Json{{"label", "main"}}, true, false},
      {"plugin:window|is_always_on_top", Json::object(), true, true},
      {"plugin:window|theme", Json::object(), true, "dark"},
      {"plugin:window|inner_position", Json::object(), true, nullptr},
      {"plugin:window|get_all_windows", Json::object(), true, Json::array({"main"})},
      {"plugin:window|title", Json{{"label", "other"}}, false, "window not found: other"},
      {"plugin:window|title", Json{{"label", 7}}, false,
       "invalid args `label` for command `title`: invalid type: integer `7`, expected a string"},
      {"plugin:webview|get_all_webviews", Json::object(), true,
       Json::array({Json{{"label", "main"}, {"windowLabel", "main"}}})},
      {"plugin:webview|webview_position", Json::object(), true, Json{{"x", 0}, {"y", 24}}},
      {"plugin:webview|webview_size", Json::object(), true, Json{{"width", 1280}, {"height", 796}}},
  };
  for (const auto& row : rows) {
    auto reply = call(row.id, row.args);
    ASSERT_TRUE(reply.has_value()) << row.id;
    EXPECT_EQ(reply->resolved, row.resolved) << row.id << " " << row.args;
    EXPECT_EQ(reply->value, row.expected) << row.id << " " << row.args;
  }
}

TEST_F(Dispatch, ArgumentErrorsRejectBeforeTheCommandRuns) {
  struct Row {
    const char* id;
    Json args;
    std::string expected;
  };
  // Values are not converted to fit: the string "7" is no i32 and 1.5 is not cut to 1. Null in
  // place of the argument object reads like an object without the key. A channel needs both the
  // prefix and a number after it, so "__CHANNEL__:x" and a bare "7" fail with the same kind of
  // message.
  const Row rows[] = {
      {"plugin:notification|cancel", Json::object(),
       "invalid args `id` for command `cancel`: command cancel missing required key id"},
      {"plugin:notification|cancel", Json{{"id", "7"}},
       "invalid args `id` for command `cancel`: invalid type: string \"7\", expected i32"},
      {"plugin:notification|cancel", Json{{"id", 1.5}},
       "invalid args `id` for command `cancel`: invalid type: floating point `1.5`, expected i32"},
      {"plugin:notification|cancel", Json(nullptr),
       "invalid args `id` for command `cancel`: command cancel missing required key id"},
      {"plugin:notification|register_listener", Json{{"event", "x"}, {"handler", "__CHANNEL__:x"}},
       "invalid args `handler` for command `register_listener`: invalid channel value "
       "`__CHANNEL__:x`, expected a string in the `__CHANNEL__:ID` format"},
      {"plugin:notification|register_listener", Json{{"event", "x"}, {"handler", "7"}},
       "invalid args `handler` for command `register_listener`: invalid channel value `7`, "
       "expected a string in the `__CHANNEL__:ID` format"},
  };
  for (const auto& row : rows) {
    auto reply = call(row.id, row.args);
    ASSERT_TRUE(reply.has_value()) << row.id;
    EXPECT_FALSE(reply->resolved) << row.id << " " << row.args;
    EXPECT_EQ(reply->value, row.expected) << row.id << " " << row.args;
  }
  // The counterpart of the rows above: a valid id gets through to the service and comes back
  // unchanged.
  auto ok = call("plugin:notification|cancel", Json{{"id", 42}});
  ASSERT_TRUE(ok.has_value());
  EXPECT_EQ(ok->value, 42);
}

// The service sends three messages and then resolves. If the core let the reply overtake them, the
// list could still be short when the call returns.
TEST_F(Dispatch, ChannelMessagesGoOutInOrderBeforeTheReply) {
  auto reply = call("plugin:notification|register_listener",
                    Json{{"event", "actionPerformed"}, {"handler", "__CHANNEL__:12"}});
  ASSERT_TRUE(reply.has_value());
  EXPECT_TRUE(reply->resolved);
  std::lock_guard lock(channels_.mutex);
  ASSERT_EQ(channels_.sent.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    // The id is the number after the prefix, so "__CHANNEL__:12" arrives as 12.
    EXPECT_EQ(channels_.sent[i].first, 12u);
    EXPECT_EQ(channels_.sent[i].second, Json({{"n", i}}));
  }
}

TEST_F(Dispatch, RefusalsAndServiceFaultsAreRejectionsAndLeaveNoState) {
  for (int round = 0; round < 2; ++round) {  // a refusal changes nothing
    auto refused = call("plugin:opener|open_url", Json{{"url", "https://x.example/"}});
    ASSERT_TRUE(refused.has_value());
    // A refusal by the gate names the full identifier, unlike the answer for an admitted command
    // that does not exist.
    EXPECT_EQ(refused->value, "Command plugin:opener|open_url not allowed by ACL");
    // A command with no plugin prefix is reported as not found under its whole name.
    auto own = call("my_command");
    ASSERT_TRUE(own.has_value());
    EXPECT_EQ(own->value, "Command my_command not found");
  }
  auto broken = call("plugin:notification|get_pending");
  ASSERT_TRUE(broken.has_value());
  EXPECT_FALSE(broken->resolved);
  // The text is that of the exception thrown in get_pending, passed on as a plain string.
  EXPECT_EQ(broken->value, "the service broke");
  // The labels come from the native side.
  auto notify = call("plugin:notification|notify");
  ASSERT_TRUE(notify.has_value());
  EXPECT_EQ(notify->value, "main/main");
}

TEST_F(Dispatch, AWrongKeyGetsNoAnswerAtAll) {
  auto responder = std::make_shared<WaitingResponder>();
  // Capturing ends right after the call is handed in, so the refusal has to be logged before sink
  // returns.
  testing::internal::CaptureStderr();
  backend_->sink(bridge::Call{.identifier = "plugin:app|version",
                              .arguments = Json::object(),
                              .page_address = hosted,
                              .window_label = "main",
                              .webview_label = "main",
                              .key = "0123456789abcdefghiX",
                              .call_id = {},
                              .resent = false,
                              .arguments_fault = std::nullopt},
                 responder, [](std::uint32_t, Json) {});
  const std::string err = testing::internal::GetCapturedStderr();
  // Nothing kept the responder: it can never be answered.
  EXPECT_EQ(responder.use_count(), 1);
  // Neither resolved nor rejected: the page is not told that its key was wrong.
  EXPECT_EQ(responder->answers(), 0);
  // The refusal leaves exactly one line in the log.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
  // The right and the wrong key share their first 19 characters, so this one search shows that
  // neither was logged.
  EXPECT_EQ(err.find("0123456789abcdefghi"), std::string::npos);
}

class DispatchWithoutNotification : public Dispatch {
 protected:
  void SetUp() override {
    // Must come before the base SetUp, which reads the flag when it registers services.
    with_notification_ = false;
    Dispatch::SetUp();
  }
};

TEST_F(DispatchWithoutNotification, AdmittedCallOfAnUnregisteredServiceIsPluginNotFound) {
  auto reply = call("plugin:notification|notify", Json{{"options", Json::object()}});
  ASSERT_TRUE(reply.has_value());
  // The gate still admits the identifier, so the failure comes from the missing service and names
  // the plugin, not the command.
  EXPECT_EQ(reply->value, "plugin notification not found");
}

// The backend's transport is written into the page script when it is made;
// every placeholder of both scripts is filled.
TEST(BridgeScript, GoesFirstIntoEveryWindowWithTheKeyAndTheBackendsTransportInPlace) {
  for (auto transport : {bridge::Transport::messages_only, bridge::Transport::requests_first}) {
    shell::AppBuilder builder(bridge::BridgeKey::from_text(run_key));
    auto backend = std::make_unique<SinkBackend>();
    // Set before build takes the backend, as the transport ends up as a constant in the page
    // script.
    backend->transport = transport;
    auto* seen = backend.get();
    auto app = builder.build(*config::build_configuration(), std::move(backend));
    ASSERT_TRUE(app.has_value());
    shell::WindowSpec spec;
    spec.label = "main";
    spec.address = *url::Url::parse(hosted);
    spec.main_frame_scripts = {"/* the window's own */"};
    ASSERT_TRUE(app->create_window(spec).has_value());
    ASSERT_EQ(seen->windows.size(), 1u);
    const auto& scripts = seen->windows[0].main_frame_scripts;
    // The bridge script has been put in front of the one script the window brought, so the bridge
    // exists before the window's own code runs.
    ASSERT_EQ(scripts.size(), 2u);
    // The quotes are part of the search: the key has to stand in the script as a complete string
    // literal.
    EXPECT_NE(scripts[0].find(std::string("\"") + run_key + "\""), std::string::npos);
    EXPECT_EQ(scripts[0].find("@VELTRANO_"), std::string::npos);
    EXPECT_EQ(seen->windows[0].bridge_sender_script.find("@VELTRANO_"), std::string::npos);
    // The two transports differ in this one constant, true for requests_first and false for
    // messages_only.
    const bool requests = transport == bridge::Transport::requests_first;
    EXPECT_NE(
        scripts[0].find(requests ? "const requestsFirst = true;" : "const requestsFirst = false;"),
        std::string::npos);
    EXPECT_EQ(scripts[1], "/* the window's own */");
  }
}

}  // namespace
