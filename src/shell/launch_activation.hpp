// Handing a program started for the user the desktop's permission to come to
// the front. A desktop that prevents focus stealing raises a newly started
// program's window only when the program presents a token issued for the
// user's action in the program that started it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace shell {

// The windowing protocol a token belongs to; it decides how the started
// program is told (see services/opener/launch_environment.hpp).
enum class ActivationProtocol {
  // An X11 startup-notification identifier.
  x11_startup_notification,
  // A Wayland xdg-activation token.
  wayland_xdg_activation,
};

struct ActivationToken {
  ActivationProtocol protocol = ActivationProtocol::x11_startup_notification;
  std::string value;
  friend bool operator==(const ActivationToken&, const ActivationToken&) = default;
};

// Called on the main thread. A token is single-use and expires soon: ask for
// one at the moment of each launch, never keep one for a later launch.
class LaunchActivation {
 public:
  virtual ~LaunchActivation() = default;
  // A new token for starting `program` (its path) now, for an action of
  // the user; none when the desktop issues none (no such protocol, or a
  // desktop that raises new windows anyway).
  virtual std::optional<ActivationToken> token_for_launch(std::string_view program) = 0;
  // The launch that `token` was issued for started nothing: the desktop may
  // stop its launch feedback (a busy pointer) now rather than at its timeout.
  virtual void launch_failed(const ActivationToken& /*token*/) {}
};

// For platforms whose opener brings the program forward itself (macOS's
// `open`) and for backends without a display.
class NoLaunchActivation final : public LaunchActivation {
 public:
  std::optional<ActivationToken> token_for_launch(std::string_view /*program*/) override {
    return std::nullopt;
  }
};

}  // namespace shell
