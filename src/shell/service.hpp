// A native service that pages may call through the command bridge: a name,
// an optional page script, a set-up step and its commands.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "config/configuration.hpp"
#include "shell/child_reaper.hpp"
#include "shell/launch_activation.hpp"
#include "shell/notification/notification_center.hpp"
#include "shell/session/invocation.hpp"
#include "support/expected.hpp"

namespace shell {

// What a service's set-up step may use; the application provides it.
class ServiceContext {
 public:
  virtual ~ServiceContext() = default;
  virtual const config::Configuration& configuration() const = 0;
  virtual ChildReaper& child_reaper() = 0;
  virtual NotificationCenter& notification_center() = 0;
  virtual LaunchActivation& launch_activation() = 0;
};

class Service {
 public:
  virtual ~Service() = default;

  virtual std::string_view name() const = 0;
  // Injected into every document of the main frame, after the application's
  // own scripts.
  virtual std::optional<std::string_view> page_script() const { return std::nullopt; }
  // Runs once while the application is built, in registration order.
  virtual support::expected<void, std::string> setup(ServiceContext& /*context*/) { return {}; }
  // Takes an admitted command; false when this service has no such command.
  virtual bool handle(Invocation& /*call*/) { return false; }
};

}  // namespace shell
