// The assembled application: configuration, bridge key, services and the
// platform backend. Built by AppBuilder, run once.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bridge/bridge_key.hpp"
#include "bridge/call.hpp"
#include "config/configuration.hpp"
#include "shell/backend.hpp"
#include "shell/child_reaper.hpp"
#include "shell/notification/notification_center.hpp"
#include "shell/service.hpp"
#include "shell/session/invocation.hpp"
#include "shell/shell_error.hpp"
#include "shell/window_spec.hpp"

namespace shell {

class App;
class AppHandle;

// Called once on the main thread when the event loop is ready; it may hold
// what the application was assembled with (a service it registered).
using SetupHook = std::function<Result<void>(App& app)>;

// State shared by the application and every handle to it.
struct AppState;

class App {
 public:
  App(App&&) noexcept;
  App& operator=(App&&) noexcept;
  ~App();

  const config::Configuration& configuration() const;
  // A copyable handle, for callbacks that outlive this call.
  AppHandle handle() const;
  // Builds a window through the backend, adding the shell's and the
  // services' page scripts after the window's own.
  Result<void> create_window(const WindowSpec& spec);

  // Runs the event loop; calls the set-up hook when it is ready. Ends the
  // process with the loop's exit code; never returns.
  [[noreturn]] void run();

 private:
  friend class AppBuilder;
  explicit App(std::shared_ptr<AppState> state);
  std::shared_ptr<AppState> state_;
};

class AppHandle {
 public:
  const config::Configuration& configuration() const;
  // The registered service with that name, or nullptr.
  Service* service(std::string_view name) const;
  // Judges a page command (origin, key, access rules) and, when admitted,
  // runs it on the task runtime with the service of its name. Refusals are
  // answered at once; a call with a wrong key is never answered.
  void dispatch(bridge::Call call, std::shared_ptr<Responder> responder,
                ChannelSender channels) const;

 private:
  friend class App;
  explicit AppHandle(std::shared_ptr<AppState> state) : state_(std::move(state)) {}
  std::shared_ptr<AppState> state_;
};

class AppBuilder {
 public:
  explicit AppBuilder(bridge::BridgeKey key);

  // Services are set up, and their page scripts injected, in this order.
  AppBuilder& register_service(std::unique_ptr<Service> service);
  AppBuilder& set_setup_hook(SetupHook hook);

  // Prepares the backend, then runs the services' set-up steps in
  // registration order, stopping at the first that fails.
  Result<App> build(config::Configuration configuration, std::unique_ptr<Backend> backend);

  const std::vector<std::unique_ptr<Service>>& services() const { return services_; }

 private:
  bridge::BridgeKey key_;
  std::vector<std::unique_ptr<Service>> services_;
  SetupHook setup_hook_;
};

}  // namespace shell
