/*
 * Takes the process from nothing to a built application. The key is drawn first and moved into the
 * builder, the services and the set-up hook are registered on it, and the configuration, made on a
 * worker thread, is joined with the backend in the final build. Each step that can fail is checked
 * before its value is used, and a failure goes to support::fatal with its own message.
 */
#include "app/startup.hpp"

#include <pthread.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/main_window.hpp"
#include "app/messages.hpp"
#include "bridge/bridge_key.hpp"
#include "config/configuration.hpp"
#include "services/notification/notification_service.hpp"
#include "services/opener/opener_service.hpp"
#include "shell/app.hpp"
#include "shell/backend.hpp"
#include "support/expected.hpp"
#include "support/fatal.hpp"
#include "support/thread_name.hpp"

namespace app {

namespace {

constexpr std::size_t config_thread_stack = std::size_t{8} * 1024 * 1024;

// Lives on the starting thread's stack and is filled by the worker. The optional is empty until
// the build has returned.
struct ConfigJob {
  std::optional<support::expected<config::Configuration, config::ConfigError>> result;
};

void* build_config(void* data) {
  support::name_this_thread("gen-config");
  static_cast<ConfigJob*>(data)->result = config::build_configuration();
  return nullptr;
}

}  // namespace

void assemble(shell::AppBuilder& builder) {
  auto opener = std::make_unique<services::opener::OpenerService>();
  // Taken before the move below: moving the unique_ptr hands over ownership but leaves the service
  // at the same address, so the hook can keep this reference.
  const services::opener::OpenerService& outside = *opener;
  builder.register_service(std::move(opener));
  builder.register_service(std::make_unique<services::notification::NotificationService>());
  builder.set_setup_hook([&outside](shell::App& app) { return setup_main_window(app, outside); });
}

config::Configuration build_configuration_on_worker() {
  ConfigJob job;
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, config_thread_stack);
  pthread_t thread{};
  int rc = pthread_create(&thread, &attributes, &build_config, &job);
  pthread_attr_destroy(&attributes);
  if (rc != 0) {
    // pthread_create returns its error code instead of setting errno, so rc is what gets
    // described.
    support::fatal(messages::config_thread_failed, std::strerror(rc));
  }
  // The join must come before job is read or goes out of scope, since the worker writes into this
  // stack frame.
  pthread_join(thread, nullptr);
  return take_configuration(std::move(*job.result));
}

config::Configuration take_configuration(
    support::expected<config::Configuration, config::ConfigError> built) {
  if (!built) {
    support::fatal(built.error().message, built.error().cause);
  }
  return std::move(*built);
}

shell::App prepare(std::unique_ptr<shell::Backend> backend) {
  auto key = bridge::BridgeKey::generate();
  if (!key) {
    support::fatal(messages::entropy_failed, key.error());
  }
  shell::AppBuilder builder(std::move(*key));
  assemble(builder);
  config::Configuration configuration = build_configuration_on_worker();
  auto app = builder.build(std::move(configuration), std::move(backend));
  if (!app) {
    support::fatal(messages::could_not_start, app.error().description);
  }
  return std::move(*app);
}

void start(std::unique_ptr<shell::Backend> backend) { prepare(std::move(backend)).run(); }

}  // namespace app
