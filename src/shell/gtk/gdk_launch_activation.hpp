// Activation tokens from GDK's launch context: an X11 startup identifier
// (with the launch feedback it announces) or a Wayland xdg-activation token,
// for the display the application's window is on.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string_view>

#include "shell/launch_activation.hpp"

namespace shell::gtk {

class GdkLaunchActivation final : public LaunchActivation {
 public:
  // `display` names the display of the application's window at the moment
  // of each launch; null when there is none yet.
  explicit GdkLaunchActivation(std::function<GdkDisplay*()> display);

  // On Wayland this waits for the compositor's answer on a queue of its own
  // (GDK's way), as every launch by a GTK program does.
  std::optional<ActivationToken> token_for_launch(std::string_view program) override;
  void launch_failed(const ActivationToken& token) override;

 private:
  std::function<GdkDisplay*()> display_;
};

}  // namespace shell::gtk
