/*
 * Drives an app builder over a fake backend and checks the order of startup and how each failure
 * ends it. The backend, the services and the hooks write into one shared journal, which the tests
 * compare with the expected sequence. Building starts the backend and then sets up the services;
 * the hook and its windows come only with run. Tests that call run do so in a child process, so
 * the journal of a run is checked inside that child.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "shell/app.hpp"
#include "shell/fake_backend.hpp"

namespace {

// At file scope because the hooks are plain functions and the exit handlers capture nothing, so
// neither could reach a local.
std::vector<std::string> journal;

class RecordingService final : public shell::Service {
 public:
  RecordingService(std::string name, bool fails = false, std::optional<std::string> script = {})
      : name_(std::move(name)), fails_(fails), script_(std::move(script)) {}
  std::string_view name() const override { return name_; }
  // The view points into script_, so it is good only while this service lives.
  std::optional<std::string_view> page_script() const override {
    if (script_) return *script_;
    return std::nullopt;
  }
  support::expected<void, std::string> setup(shell::ServiceContext&) override {
    // Written before the refusal, so a service that fails still leaves its entry.
    journal.push_back("setup " + name_);
    if (fails_) return support::unexpected(std::string("refused"));
    return {};
  }

 private:
  std::string name_;
  bool fails_;
  std::optional<std::string> script_;
};

config::Configuration some_configuration() { return config::Configuration{}; }

shell::WindowSpec window_spec(std::string label) {
  shell::WindowSpec spec;
  spec.label = std::move(label);
  spec.address = *url::Url::parse("https://app.example/");
  return spec;
}

shell::Result<void> hook_opening_a_window(shell::App& app) {
  journal.push_back("hook");
  return app.create_window(window_spec("main"));
}

shell::Result<void> failing_hook(shell::App&) { return shell::fail("the window is gone"); }

shell::Result<void> hook_opening_two_mains(shell::App& app) {
  // Kept in a local because the same specification is offered twice; the second must be refused
  // for its label.
  auto spec = window_spec("main");
  (void)app.create_window(spec);
  auto second = app.create_window(spec);
  if (!second) journal.push_back(second.error().description);
  // Success even after the refusal, so the app keeps running and the refusal shows only in the
  // journal.
  return {};
}

shell::AppBuilder builder_with(std::vector<std::unique_ptr<shell::Service>> services,
                               shell::SetupHook hook) {
  shell::AppBuilder builder(bridge::BridgeKey::from_text("0123456789abcdefghij"));
  for (auto& s : services) builder.register_service(std::move(s));
  builder.set_setup_hook(hook);
  return builder;
}

TEST(AppBuilder, SetsUpServicesInOrderAndRunsTheHookLast) {
  EXPECT_EXIT(
      {
        journal.clear();
        std::vector<std::unique_ptr<shell::Service>> services;
        services.push_back(std::make_unique<RecordingService>("opener", false, "click()"));
        services.push_back(std::make_unique<RecordingService>("notification"));
        auto builder = builder_with(std::move(services), &hook_opening_a_window);
        auto app = builder.build(some_configuration(),
                                 std::make_unique<testing_support::FakeBackend>(&journal));
        if (!app) std::abort();
        std::atexit([] {
          // Only opener was given a page script, hence the count of 1.
          const std::vector<std::string> expected = {
              "backend init", "setup opener", "setup notification", "loop ready", "hook",
              "window main with 1 shell scripts"};
          // A mismatch has to show in the exit code, since the parent sees nothing else of the
          // child's journal. _Exit ends the process at once, without running further exit
          // handlers.
          if (journal != expected) std::_Exit(3);
        });
        app->run();
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(AppBuilder, StopsAtTheFirstServiceThatFailsToSetUp) {
  journal.clear();
  std::vector<std::unique_ptr<shell::Service>> services;
  services.push_back(std::make_unique<RecordingService>("opener", true));
  services.push_back(std::make_unique<RecordingService>("notification"));
  auto builder = builder_with(std::move(services), &hook_opening_a_window);
  auto app = builder.build(some_configuration(),
                           std::make_unique<testing_support::FakeBackend>(&journal));
  ASSERT_FALSE(app.has_value());
  EXPECT_EQ(app.error().description, "failed to set up service opener: refused");
  // No entry for notification and none for the hook: the first refusal ends the build.
  EXPECT_EQ(journal, (std::vector<std::string>{"backend init", "setup opener"}));
}

TEST(AppBuilder, FailsWithoutADisplayBeforeAnyServiceIsSetUp) {
  journal.clear();
  std::vector<std::unique_ptr<shell::Service>> services;
  services.push_back(std::make_unique<RecordingService>("opener"));
  auto builder = builder_with(std::move(services), &hook_opening_a_window);
  auto app = builder.build(some_configuration(),
                           std::make_unique<testing_support::FakeBackend>(&journal, false));
  ASSERT_FALSE(app.has_value());
  EXPECT_EQ(app.error().description, "no display");
  // The failed start is itself journalled, but no service's entry follows it.
  EXPECT_EQ(journal, (std::vector<std::string>{"backend init"}));
}

TEST(AppBuilderDeathTest, AFailingHookAbortsWithTheSetupFailureLine) {
  auto builder = builder_with({}, &failing_hook);
  auto app =
      builder.build(some_configuration(), std::make_unique<testing_support::FakeBackend>(&journal));
  ASSERT_TRUE(app.has_value());
  // The app is built outside the death test and only run inside it, so a failure to build cannot
  // pass for the expected abort.
  EXPECT_DEATH(app->run(),
               "^Failed to setup app: error encountered during setup hook: the window is gone\n$");
}

TEST(AppBuilder, RefusesASecondWindowWithTheSameLabel) {
  EXPECT_EXIT(
      {
        journal.clear();
        auto builder = builder_with({}, &hook_opening_two_mains);
        auto app = builder.build(some_configuration(),
                                 std::make_unique<testing_support::FakeBackend>(&journal));
        std::atexit([] {
          if (journal.back() != "a window with the label already exists: main") std::_Exit(3);
        });
        app->run();
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
