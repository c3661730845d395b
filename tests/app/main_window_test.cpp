// The set-up hook against the assembled application: the window it asks
// for, and the road out of it, come from the configuration the application
// was built with, not from the settings compiled into this test.
#include "app/main_window.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/messages.hpp"
#include "bridge/bridge_script.hpp"
#include "config/configuration.hpp"
#include "services/opener/opener_service.hpp"
#include "shell/app.hpp"
#include "shell/backend.hpp"
#include "shell/initiator.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Reaps each child on a thread of its own, so that the opener's processes
// end as they would under the event loop.
class ThreadReaper final : public shell::ChildReaper {
 public:
  void watch(pid_t pid, std::function<void(int)> on_exit) override {
    threads_.emplace_back([pid, on_exit = std::move(on_exit)] {
      int wait_status = 0;
      while (waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
      }
      on_exit(wait_status);
    });
  }
  void join_all() { threads_.clear(); }

 private:
  std::vector<std::jthread> threads_;
};

// Keeps the window the shell is asked for instead of showing it.
class WindowRecorder final : public shell::Backend {
 public:
  WindowRecorder(std::optional<shell::WindowSpec>* window, ThreadReaper* reaper)
      : window_(window), reaper_(reaper) {}
  bridge::Transport bridge_transport() const override { return bridge::Transport::messages_only; }
  shell::Result<void> init(const config::Configuration&) override { return {}; }
  int run(std::function<void()> on_ready) override {
    on_ready();
    return 0;
  }
  shell::Result<void> create_window(const shell::WindowSpec& spec,
                                    const std::vector<std::string_view>&) override {
    *window_ = spec;
    return {};
  }
  bool has_window(std::string_view label) const override {
    return window_->has_value() && (*window_)->label == label;
  }
  shell::ChildReaper& child_reaper() override { return *reaper_; }

 private:
  std::optional<shell::WindowSpec>* window_;
  ThreadReaper* reaper_;
};

url::Url parse(std::string_view text) {
  auto parsed = url::Url::parse(text);
  EXPECT_TRUE(parsed.has_value()) << text;
  return parsed ? *parsed : url::Url{};
}

class MainWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vel-main-window-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    opener_ = dir_ / "opener";
    log_ = dir_ / "log";
    // Stands in for the system's open service: notes its arguments.
    std::ofstream(opener_) << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << log_.string() << "'\n";
    fs::permissions(opener_, fs::perms::owner_all);
  }
  void TearDown() override {
    reaper_.join_all();
    fs::remove_all(dir_);
  }

  // The shipped configuration, with another hosted address and opener.
  config::Configuration configuration(std::string_view app_url) const {
    config::BuildConstants constants = config::constants_of_build();
    constants.app_url = app_url;
    constants.app_host = "";
    constants.window_title_suffix = " (test)";
    constants.opener_program = opener_.c_str();
    constants.opener_separator = "--";
    auto built = config::build_configuration(constants);
    EXPECT_TRUE(built.has_value());
    return built ? std::move(*built) : config::Configuration{};
  }

  shell::App build(config::Configuration configuration) {
    // The opener is registered as start-up registers it, and handed to the
    // hook as start-up hands it.
    shell::AppBuilder builder(bridge::BridgeKey::from_text("0123456789abcdefghij"));
    auto opener = std::make_unique<services::opener::OpenerService>();
    opener_service_ = opener.get();
    builder.register_service(std::move(opener));
    auto app = builder.build(std::move(configuration),
                             std::make_unique<WindowRecorder>(&window_, &reaper_));
    if (!app) throw std::runtime_error(app.error().description);
    return std::move(*app);
  }

  // What the stand-in opener was given, once it has run.
  std::vector<std::string> opened() {
    for (int i = 0; i < 500 && !fs::exists(log_); ++i) std::this_thread::sleep_for(10ms);
    reaper_.join_all();
    std::vector<std::string> lines;
    std::ifstream in(log_);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  fs::path dir_;
  fs::path opener_;
  fs::path log_;
  ThreadReaper reaper_;
  std::optional<shell::WindowSpec> window_;
  const services::opener::OpenerService* opener_service_ = nullptr;
};

TEST_F(MainWindowTest, LoadsAndKeepsTheAddressOfItsConfiguration) {
  struct Case {
    const char* app_url;
    const char* loaded;
    const char* kept;
  };
  const Case cases[] = {
      {"https://chat.example.org/", "https://chat.example.org/", "https://chat.example.org/c/1"},
      {"https://App.Veltrano.LOCALHOST:8443/", "https://app.veltrano.localhost:8443/",
       "https://app.veltrano.localhost:8443/x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.app_url);
    window_.reset();
    shell::App app = build(configuration(c.app_url));
    ASSERT_TRUE(app::setup_main_window(app, *opener_service_).has_value());
    ASSERT_TRUE(window_.has_value());
    EXPECT_EQ(window_->label, "main");
    EXPECT_EQ(window_->address.href(), c.loaded);
    EXPECT_EQ(window_->title, "VELTRANO AI (test)");
    ASSERT_TRUE(window_->navigation_handler);
    EXPECT_TRUE(window_->navigation_handler(window_->address, shell::Initiator::page));
    EXPECT_TRUE(window_->navigation_handler(parse(c.kept), shell::Initiator::page));
  }
}

// The shipped host is an outside address for a build on another one, and it
// leaves through the opener program that configuration names.
TEST_F(MainWindowTest, RefusedAddressesLeaveThroughTheConfiguredOpener) {
  shell::App app = build(configuration("https://chat.example.org/"));
  ASSERT_TRUE(app::setup_main_window(app, *opener_service_).has_value());
  ASSERT_TRUE(window_.has_value());
  EXPECT_FALSE(
      window_->navigation_handler(parse("https://app.veltrano.ai/"), shell::Initiator::page));
  EXPECT_EQ(opened(), (std::vector<std::string>{"--", "https://app.veltrano.ai/"}));
}

// A record without a hosted address is a set-up failure the hook reports,
// not an end of the process inside it.
TEST_F(MainWindowTest, ARecordWithoutAnAddressFailsTheHookAndMakesNoWindow) {
  config::Configuration without = configuration("https://chat.example.org/");
  without.settings.front_end_address.reset();
  shell::App app = build(std::move(without));
  auto result = app::setup_main_window(app, *opener_service_);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().description, app::messages::no_app_address);
  EXPECT_FALSE(window_.has_value());
}

}  // namespace
