#include "shell/app.hpp"

#include <cstdlib>

#include "shell/messages.hpp"
#include "support/fatal.hpp"

namespace shell {

struct AppState final : ServiceContext {
  AppState(bridge::BridgeKey k, config::Configuration c, std::unique_ptr<Backend> b)
      : key(std::move(k)), config(std::move(c)), backend(std::move(b)) {}

  const config::Configuration& configuration() const override { return config; }
  ChildReaper& child_reaper() override { return backend->child_reaper(); }
  NotificationCenter& notification_center() override { return backend->notification_center(); }

  bridge::BridgeKey key;
  config::Configuration config;
  std::unique_ptr<Backend> backend;
  std::vector<std::unique_ptr<Service>> services;
  SetupHook setup_hook = nullptr;
};

App::App(std::shared_ptr<AppState> state) : state_(std::move(state)) {}
App::App(App&&) noexcept = default;
App& App::operator=(App&&) noexcept = default;
App::~App() = default;

const config::Configuration& App::configuration() const { return state_->config; }

AppHandle App::handle() const { return AppHandle(state_); }

Result<void> App::create_window(const WindowSpec& spec) {
  if (state_->backend->has_window(spec.label)) {
    return fail(std::string(messages::label_taken) + spec.label);
  }
  std::vector<std::string_view> scripts;
  for (const auto& service : state_->services) {
    if (auto script = service->page_script()) {
      scripts.push_back(*script);
    }
  }
  return state_->backend->create_window(spec, scripts);
}

void App::run() {
  auto state = state_;
  int code = state->backend->run([state] {
    if (state->setup_hook == nullptr) {
      return;
    }
    App app(state);
    if (auto result = state->setup_hook(app); !result) {
      support::fatal(messages::setup_failed,
                     std::string(messages::setup_hook_error) + result.error().description);
    }
  });
  std::exit(code);
}

const config::Configuration& AppHandle::configuration() const { return state_->config; }

Service* AppHandle::service(std::string_view name) const {
  for (const auto& service : state_->services) {
    if (service->name() == name) {
      return service.get();
    }
  }
  return nullptr;
}

AppBuilder::AppBuilder(bridge::BridgeKey key) : key_(std::move(key)) {}

AppBuilder& AppBuilder::register_service(std::unique_ptr<Service> service) {
  services_.push_back(std::move(service));
  return *this;
}

AppBuilder& AppBuilder::set_setup_hook(SetupHook hook) {
  setup_hook_ = hook;
  return *this;
}

Result<App> AppBuilder::build(config::Configuration configuration,
                              std::unique_ptr<Backend> backend) {
  auto state =
      std::make_shared<AppState>(std::move(key_), std::move(configuration), std::move(backend));
  if (auto ready = state->backend->init(state->config); !ready) {
    return support::unexpected(ready.error());
  }
  state->services = std::move(services_);
  state->setup_hook = setup_hook_;
  for (const auto& service : state->services) {
    if (auto done = service->setup(*state); !done) {
      return fail(std::string(messages::service_setup_failed) + std::string(service->name()) +
                  ": " + done.error());
    }
  }
  return App(std::move(state));
}

}  // namespace shell
