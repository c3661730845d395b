// A stand-in for the platform half of the shell, for testing the assembly
// logic without a display: it records what the core asks of it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "shell/backend.hpp"

namespace testing_support {

class ImmediateReaper final : public shell::ChildReaper {
 public:
  void watch(pid_t, std::function<void(int)>) override {}
};

class FakeBackend final : public shell::Backend {
 public:
  explicit FakeBackend(std::vector<std::string>* journal, bool display = true)
      : journal_(journal), display_(display) {}

  shell::Result<void> init(const config::Configuration&) override {
    journal_->push_back("backend init");
    if (!display_) return shell::fail("no display");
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
    labels_.push_back(spec.label);
    return {};
  }
  bool has_window(std::string_view label) const override {
    for (const auto& l : labels_) {
      if (l == label) return true;
    }
    return false;
  }
  shell::ChildReaper& child_reaper() override { return reaper_; }

 private:
  std::vector<std::string>* journal_;
  bool display_;
  std::vector<std::string> labels_;
  ImmediateReaper reaper_;
};

}  // namespace testing_support
