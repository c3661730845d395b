// The platform half of the window shell: display, event loop, native windows
// with web views. One implementation per platform (gtk/ on Linux, cocoa/ on
// macOS); the rest of the shell and the whole application talk to this
// interface only.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/bridge_script.hpp"
#include "config/configuration.hpp"
#include "shell/child_reaper.hpp"
#include "shell/launch_activation.hpp"
#include "shell/notification/notification_center.hpp"
#include "shell/session/call_route.hpp"
#include "shell/shell_error.hpp"
#include "shell/window_spec.hpp"

namespace shell {

namespace builtin {
class ShellQueries;
}  // namespace builtin

class Backend {
 public:
  virtual ~Backend() = default;

  // Connects to the display and prepares the event loop and the default
  // application menu. Fails when no display can be opened.
  virtual Result<void> init(const config::Configuration& configuration) = 0;

  // Runs the event loop on the calling (main) thread. `on_ready` is called
  // once, when the loop delivers its first event. Returns the exit code when
  // the loop ends (the last window closed).
  virtual int run(std::function<void()> on_ready) = 0;

  // Creates a window with its web view and starts loading the address.
  // `page_scripts` are the shell's and the services' scripts, injected after
  // the window's own.
  virtual Result<void> create_window(const WindowSpec& spec,
                                     const std::vector<std::string_view>& page_scripts) = 0;
  virtual bool has_window(std::string_view label) const = 0;

  // Reaps child processes from the event loop.
  virtual ChildReaper& child_reaper() = 0;

  // How the bridge of this platform's web views carries calls: the page
  // script is prepared for it, and the backend registers only what it
  // names.
  virtual bridge::Transport bridge_transport() const = 0;

  // Where the web views' page commands go (the gate, then the services);
  // set once, before any window. Each web view's DocumentSession takes its
  // transports' calls to it.
  virtual void set_call_route(CallRoute /*route*/) {}
  // Read-only facts about windows for the built-in services; nullptr where
  // the platform offers none.
  virtual builtin::ShellQueries* shell_queries() { return nullptr; }

  // The desktop's notification centre; a backend without one shows nothing.
  virtual NotificationCenter& notification_center() { return silent_notifications_; }

  // Tokens that let a program started for the user come to the front; a
  // backend whose desktop needs none gives none.
  virtual LaunchActivation& launch_activation() { return no_activation_; }

 private:
  SilentNotificationCenter silent_notifications_;
  NoLaunchActivation no_activation_;
};

}  // namespace shell
