// A stand-in for the platform half of the shell, for testing the assembly
// logic without a display: it records what the core asks of it, keeps its
// windows in the core's registry and gives each window the bridge's
// document session, as a real backend does, on a fake main loop.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bridge/bridge_script.hpp"
#include "shell/backend.hpp"
#include "shell/fake_main_loop.hpp"
#include "shell/session/call_route.hpp"
#include "shell/session/document_session.hpp"
#include "shell/window_registry.hpp"

namespace testing_support {

class ImmediateReaper final : public shell::ChildReaper {
 public:
  void watch(pid_t, std::function<void(int)>) override {}
};

class FakeBackend final : public shell::Backend {
 public:
  explicit FakeBackend(std::vector<std::string>* journal, bool display = true)
      : journal_(journal), display_(display) {}

  bridge::Transport bridge_transport() const override { return bridge::Transport::messages_only; }
  shell::Result<void> init(const config::Configuration& configuration) override {
    journal_->push_back("backend init");
    if (!display_) return shell::fail("no display");
    front_end_ = configuration.settings.front_end_address;
    return {};
  }
  int run(std::function<void()> on_ready) override {
    journal_->push_back("loop ready");
    on_ready();
    return 0;
  }
  shell::Result<void> create_window(const shell::WindowSpec& spec,
                                    const std::vector<std::string_view>& scripts) override {
    journal_->push_back("window " + spec.label + " with " + std::to_string(scripts.size()) +
                        " shell scripts");
    auto session = shell::DocumentSession::create({
        .window_label = spec.label,
        .front_end = front_end_,
        .route = route_,
        .post_to_main = loop_.poster(),
        .run_script = [this](const std::string& script) { scripts_run_.push_back(script); },
    });
    windows_.add(spec.label, std::move(session));
    return {};
  }
  bool has_window(std::string_view label) const override { return windows_.contains(label); }
  shell::ChildReaper& child_reaper() override { return reaper_; }
  void set_call_route(shell::CallRoute route) override { route_ = std::move(route); }

  // The window's session, or nullptr.
  std::shared_ptr<shell::DocumentSession> session(std::string_view label) {
    auto* found = windows_.find(label);
    return found != nullptr ? *found : nullptr;
  }
  // Closes the window as a platform does: its web view goes first.
  void close_window(std::string_view label) {
    if (auto found = session(label)) found->closed();
    windows_.remove(label);
  }
  FakeMainLoop& loop() { return loop_; }
  // Scripts run in any window's main frame, in order.
  const std::vector<std::string>& scripts_run() const { return scripts_run_; }

 private:
  std::vector<std::string>* journal_;
  bool display_;
  std::optional<url::Url> front_end_;
  shell::CallRoute route_;
  shell::WindowRegistry<std::shared_ptr<shell::DocumentSession>> windows_;
  FakeMainLoop loop_;
  std::vector<std::string> scripts_run_;
  ImmediateReaper reaper_;
};

}  // namespace testing_support
