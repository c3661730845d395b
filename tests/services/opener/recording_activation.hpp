// Stands in for the desktop's token issuer, which needs a display: hands out
// numbered tokens and notes what it was asked and told. launch_failed may
// come from a reaper's thread.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/launch_activation.hpp"

namespace opener_test {

class RecordingActivation final : public shell::LaunchActivation {
 public:
  explicit RecordingActivation(
      shell::ActivationProtocol protocol = shell::ActivationProtocol::x11_startup_notification)
      : protocol_(protocol) {}

  std::optional<shell::ActivationToken> token_for_launch(std::string_view program) override {
    const std::lock_guard lock(mutex_);
    programs_.emplace_back(program);
    if (next_value_) return shell::ActivationToken{protocol_, *next_value_};
    return shell::ActivationToken{protocol_, "token-" + std::to_string(programs_.size())};
  }
  void launch_failed(const shell::ActivationToken& token) override {
    const std::lock_guard lock(mutex_);
    failed_.push_back(token.value);
  }

  // Every later token has this value (a malformed one, say).
  void issue(std::string value) {
    const std::lock_guard lock(mutex_);
    next_value_ = std::move(value);
  }
  std::vector<std::string> programs() const {
    const std::lock_guard lock(mutex_);
    return programs_;
  }
  std::vector<std::string> failed() const {
    const std::lock_guard lock(mutex_);
    return failed_;
  }

 private:
  shell::ActivationProtocol protocol_;
  mutable std::mutex mutex_;
  std::optional<std::string> next_value_;
  std::vector<std::string> programs_;
  std::vector<std::string> failed_;
};

}  // namespace opener_test
