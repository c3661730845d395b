// The window and web-view questions as both backends answer them: the
// built-in services over the shared registry answers, with windows whose
// native side is a record of facts. What the page receives for each query
// command, for the calling window, a named one, and one that is gone.
#include "shell/builtin/registry_queries.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/builtin/shell_queries.hpp"
#include "shell/builtin/webview_service.hpp"
#include "shell/builtin/window_service.hpp"
#include "shell/session/invocation.hpp"
#include "shell/window_registry.hpp"

namespace {

using Json = nlohmann::json;
using shell::builtin::Position;
using shell::builtin::Size;
using shell::builtin::WebviewPlacement;
using shell::builtin::WindowFacts;

// What a backend reads off one native window.
struct FakeWindow {
  WindowFacts facts;
  WebviewPlacement placement;
};

// The default, unresolved with a null value, is what ask returns when no answer came.
struct Answer {
  bool resolved = false;
  Json value;
};

// Keeps every answer in a list, not just the last, so that ask can tell a missing or a doubled
// answer from a single one.
class Recorder final : public shell::Responder {
 public:
  void resolve(Json value) override { answers.push_back({true, std::move(value)}); }
  void reject(Json error) override { answers.push_back({false, std::move(error)}); }
  std::vector<Answer> answers;
};

class RegistryQueriesTest : public ::testing::Test {
 protected:
  RegistryQueriesTest() {
    WindowFacts main;
    main.label = "not the registry's";  // the registry's label wins
    main.title = "VELTRANO AI";
    // The outer height is 28 more than the inner, and the web view below starts at y 28. Different
    // numbers for each query show which fact an answer was taken from.
    main.inner_size = {1280, 820};
    main.outer_size = {1280, 848};
    main.outer_position = Position{10, 20};
    main.focused = true;
    main.visible = true;
    main.scale_factor = 2.0;
    main.theme = "dark";
    windows_.add("main", FakeWindow{main, {{0, 28}, {1280, 820}}});

    // Label, theme, position and focus are left unset, so the queries on this window also show
    // what the defaults answer: a null theme and no focus.
    WindowFacts other;
    other.title = "Second";
    other.inner_size = {400, 300};
    other.outer_size = {400, 300};
    other.minimized = true;
    other.resizable = false;
    other.closable = false;
    other.always_on_top = true;
    windows_.add("other", FakeWindow{other, {{0, 0}, {400, 300}}});
  }

  // The answers of one call from the window "main", each run on the window
  // thread (here at once) the way a backend posts it.
  Answer ask(const std::string& command, Json arguments = Json::object()) {
    // Shared between the call and this function, so the answers can still be read after the call
    // has been handled.
    auto recorder = std::make_shared<Recorder>();
    shell::Invocation call;
    call.command = command;
    call.arguments = std::move(arguments);
    call.window_label = "main";
    call.webview_label = "main";
    call.responder = recorder;
    // The web-view service is asked only if the window service does not take the command, so a
    // command is handled by one of them at most.
    const bool taken = window_service_.handle(call) || webview_service_.handle(call);
    EXPECT_TRUE(taken) << command;
    EXPECT_EQ(recorder->answers.size(), 1U) << command;
    // The expectation above does not stop the test, so an empty list has to be caught before front
    // is called.
    return recorder->answers.empty() ? Answer{} : recorder->answers.front();
  }

  // The order of these members matters: the queries refer to the registry and both services point
  // to the queries, so each must be built after what it uses and destroyed before it. The
  // constructor body adds the windows only once all of them exist.
  shell::WindowRegistry<FakeWindow> windows_;
  // Posting runs the task at once on the calling thread, which is why ask may look at the recorder
  // as soon as handle returns.
  shell::builtin::RegistryQueries<FakeWindow> queries_{
      windows_,
      {.post = [](std::function<void()> task) { task(); },
       .window = [](const FakeWindow& w) { return w.facts; },
       .webview = [](const FakeWindow& w) { return w.placement; }}};
  shell::builtin::WindowService window_service_{&queries_};
  shell::builtin::WebviewService webview_service_{&queries_};
};

TEST_F(RegistryQueriesTest, EveryQueryCommandAnswersFromTheRegistry) {
  struct Case {
    const char* command;
    // Left as {} this is a JSON null, which the loop turns into an empty object, meaning the
    // calling window, main.
    Json arguments;
    bool resolved;
    Json value;
  };
  const Json other = {{"label", "other"}};
  const Json gone = {{"label", "gone"}};
  // A fact the window lacks and a window that is gone are told apart: the unset inner position
  // resolves with null, while the label gone is rejected with a message. Window commands say
  // window not found and web-view commands webview not found. For other, is_maximizable is false
  // although the fixture only switched off resizable, while is_minimizable stays true.
  const std::vector<Case> cases = {
      {"get_all_windows", {}, true, {"main", "other"}},
      {"title", {}, true, "VELTRANO AI"},
      {"title", other, true, "Second"},
      {"title", gone, false, "window not found: gone"},
      {"inner_size", {}, true, {{"width", 1280}, {"height", 820}}},
      {"outer_size", {}, true, {{"width", 1280}, {"height", 848}}},
      {"outer_size", other, true, {{"width", 400}, {"height", 300}}},
      {"inner_position", {}, true, nullptr},
      {"outer_position", {}, true, {{"x", 10}, {"y", 20}}},
      {"is_fullscreen", {}, true, false},
      {"is_maximized", {}, true, false},
      {"is_minimized", other, true, true},
      {"is_focused", {}, true, true},
      {"is_focused", other, true, false},
      {"is_visible", {}, true, true},
      {"is_decorated", {}, true, true},
      {"is_resizable", other, true, false},
      {"is_maximizable", other, true, false},
      {"is_minimizable", other, true, true},
      {"is_closable", other, true, false},
      {"is_enabled", {}, true, true},
      {"is_always_on_top", {}, true, false},
      {"is_always_on_top", other, true, true},
      {"scale_factor", {}, true, 2.0},
      {"theme", {}, true, "dark"},
      {"theme", other, true, nullptr},
      {"is_visible", gone, false, "window not found: gone"},
      {"get_all_webviews",
       {},
       true,
       {{{"label", "main"}, {"windowLabel", "main"}},
        {{"label", "other"}, {"windowLabel", "other"}}}},
      {"webview_position", {}, true, {{"x", 0}, {"y", 28}}},
      {"webview_size", {}, true, {{"width", 1280}, {"height", 820}}},
      {"webview_size", other, true, {{"width", 400}, {"height", 300}}},
      {"webview_position", gone, false, "webview not found: gone"},
  };
  for (const auto& c : cases) {
    const Answer answer = ask(c.command, c.arguments.is_null() ? Json::object() : c.arguments);
    // The command and its arguments are printed because many rows share this one line and some
    // differ only in the label.
    EXPECT_EQ(answer.resolved, c.resolved) << c.command << " " << c.arguments.dump();
    EXPECT_EQ(answer.value, c.value) << c.command << " " << c.arguments.dump();
  }
}

TEST_F(RegistryQueriesTest, AClosedWindowIsGoneFromEveryAnswer) {
  // Removed after the services were built, so the answers below must come from the registry as it
  // is now, not from a copy taken earlier.
  windows_.remove("other");
  EXPECT_EQ(ask("get_all_windows").value, Json({"main"}));
  EXPECT_EQ(ask("title", {{"label", "other"}}).value, "window not found: other");
  EXPECT_EQ(ask("get_all_webviews").value.size(), 1U);
  EXPECT_EQ(ask("webview_size", {{"label", "other"}}).value, "webview not found: other");
}

TEST_F(RegistryQueriesTest, TheFactsCarryTheRegistryLabel) {
  // Asked directly, without a service between. The facts were stored with another label, and the
  // one the window was registered under must replace it.
  const std::optional<WindowFacts> facts = queries_.window("main");
  ASSERT_TRUE(facts.has_value());
  EXPECT_EQ(facts->label, "main");
  // A missing window is an empty optional at this level; the rejection text seen by the page
  // appears only in the services' answers.
  EXPECT_FALSE(queries_.window("gone").has_value());
}

}  // namespace
