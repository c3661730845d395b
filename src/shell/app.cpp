/*
 * Assembles the application and routes page calls to its services. The builder fills one shared
 * state step by step, and the application object and its handles hold shared pointers to it. A
 * page call goes to the gate, which judges it, and an admitted one becomes a task on the runtime,
 * where the service named in the verdict handles it and the responder carries any rejection back.
 * Windows get their bridge and sender scripts from the same state, so the key they are prepared
 * with is the one the gate was given.
 */
#include "shell/app.hpp"

#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bridge/bridge_script.hpp"
#include "bridge/gate.hpp"
#include "bridge/messages.hpp"
#include "shell/builtin/builtin_services.hpp"
#include "shell/task_runtime.hpp"

#include "bridge/bridge_key.hpp"
#include "bridge/call.hpp"
#include "config/configuration.hpp"
#include "shell/backend.hpp"
#include "shell/child_reaper.hpp"
#include "shell/launch_activation.hpp"
#include "shell/messages.hpp"
#include "shell/notification/notification_center.hpp"
#include "shell/service.hpp"
#include "shell/session/call_route.hpp"
#include "shell/session/invocation.hpp"
#include "shell/shell_error.hpp"
#include "shell/window_spec.hpp"
#include "support/expected.hpp"
#include "support/fatal.hpp"

namespace shell {

// The services also get this object as their context during set-up. Members are destroyed in
// reverse order of declaration, so the backend, declared before the services, is still there while
// they are destroyed.
struct AppState final : ServiceContext {
  AppState(bridge::BridgeKey k, config::Configuration c, std::unique_ptr<Backend> b)
      : key(std::move(k)), config(std::move(c)), backend(std::move(b)) {}

  const config::Configuration& configuration() const override { return config; }
  ChildReaper& child_reaper() override { return backend->child_reaper(); }
  NotificationCenter& notification_center() override { return backend->notification_center(); }
  LaunchActivation& launch_activation() override { return backend->launch_activation(); }

  bridge::BridgeKey key;
  config::Configuration config;
  std::unique_ptr<Backend> backend;
  // The built-in services first, then the application's; fixed after build,
  // so lookups need no lock.
  std::vector<std::unique_ptr<Service>> services;
  SetupHook setup_hook;
  std::string bridge_script;
  std::optional<bridge::Gate> gate;
  // Declared last: destroyed first, so no command runs on a half-gone state.
  std::unique_ptr<TaskRuntime> runtime;
};

namespace {

// The first match wins, so a built-in service hides an application's service of the same name. The
// state keeps ownership of the result.
Service* find_service(const AppState& state, std::string_view name) {
  for (const auto& service : state.services) {
    if (service->name() == name) {
      return service.get();
    }
  }
  return nullptr;
}

// Runs one admitted call inside a runtime task. A missing service, a command the service does not
// know and a standard exception each end in a rejection; when handle returns true, answering is
// left to the service.
void run_admitted(AppState& state, bridge::Admitted admitted, bridge::Call call,
                  const std::shared_ptr<Responder>& responder, ChannelSender channels) {
  Service* service = find_service(state, admitted.service);
  if (service == nullptr) {
    responder->reject(bridge::messages::service_not_found(admitted.service));
    return;
  }
  // The service name is moved but the command is copied, because the rejection below still reads
  // it. The responder is shared rather than moved for the same reason: both reject paths need it
  // after the service has had the invocation.
  Invocation invocation{.service = std::move(admitted.service),
                        .command = admitted.command,
                        .arguments = std::move(call.arguments),
                        .window_label = std::move(call.window_label),
                        .webview_label = std::move(call.webview_label),
                        .responder = responder,
                        .send_to_channel = std::move(channels),
                        .grants = std::move(admitted.grants)};
  try {
    if (!service->handle(invocation)) {
      responder->reject(bridge::messages::command_not_found(admitted.command));
    }
  } catch (const std::exception& error) {
    // A service fault must not end the process or leave the page waiting.
    responder->reject(std::string(error.what()));
  }
}

// Where the web views' calls go: the gate judges, the task runtime runs
// what it admits. A weak link: the backend that holds the route lives
// inside the state it leads to.
CallRoute call_route(const std::shared_ptr<AppState>& state) {
  std::weak_ptr<AppState> weak = state;
  return CallRoute{
      .judge = [weak](const bridge::Call& call) -> bridge::Verdict {
        // The lock keeps the state, and with it the gate, alive until the judgement is returned.
        auto alive = weak.lock();
        // Not built yet: no page can have the key.
        if (!alive || !alive->gate) return bridge::Unanswered{};
        return alive->gate->judge(call);
      },
      .run =
          [weak](bridge::Admitted admitted, bridge::Call call, std::shared_ptr<Responder> responder,
                 ChannelSender channels) {
            auto alive = weak.lock();
            if (!alive) return;
            // The task keeps the state alive while it runs; the runtime
            // copes with being let go of from inside a task.
            alive->runtime->post([state = alive, admitted = std::move(admitted),
                                  call = std::move(call), responder = std::move(responder),
                                  channels = std::move(channels)]() mutable {
              run_admitted(*state, std::move(admitted), std::move(call), responder,
                           std::move(channels));
            });
          },
  };
}

}  // namespace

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
  // The bridge comes before the window's own scripts, so that they and the
  // services' scripts find it in place.
  WindowSpec with_bridge = spec;
  // Works on a copy, so the caller's spec stays as it was.
  with_bridge.main_frame_scripts.insert(with_bridge.main_frame_scripts.begin(),
                                        state_->bridge_script);
  with_bridge.bridge_sender_script = bridge::prepare_sender_script(state_->key);
  with_bridge.bridge_page_sender_script = bridge::prepare_page_sender_script(state_->key);
  std::vector<std::string_view> scripts;
  // A service without a page script is left out; the others keep the order of the services,
  // built-in ones first.
  for (const auto& service : state_->services) {
    if (auto script = service->page_script()) {
      scripts.push_back(*script);
    }
  }
  return state_->backend->create_window(with_bridge, scripts);
}

void App::run() {
  auto state = state_;
  int code = state->backend->run([state] {
    if (!state->setup_hook) {
      return;
    }
    // A second App over the same state, so windows the hook creates land in the same backend. It
    // ends with this callback: a hook that needs access later must take a handle, not keep the
    // reference.
    App app(state);
    if (auto result = state->setup_hook(app); !result) {
      support::fatal(messages::setup_failed,
                     std::string(messages::setup_hook_error) + result.error().description);
    }
  });
  // std::exit does not destroy local objects, so the reference in `state` is never released and
  // the services' destructors do not run. Work needed at the end of the process cannot rely on
  // them.
  std::exit(code);
}

const config::Configuration& AppHandle::configuration() const { return state_->config; }

Service* AppHandle::service(std::string_view name) const { return find_service(*state_, name); }

// Uses a route built the same way as the one the backend gets, over the same gate and runtime, so
// a call made through a handle meets the same judgement as one from a web view.
void AppHandle::dispatch(bridge::Call call, std::shared_ptr<Responder> responder,
                         ChannelSender channels) const {
  take_call(call_route(state_), std::move(call), std::move(responder), std::move(channels));
}

AppBuilder::AppBuilder(bridge::BridgeKey key) : key_(std::move(key)) {}

AppBuilder& AppBuilder::register_service(std::unique_ptr<Service> service) {
  services_.push_back(std::move(service));
  return *this;
}

AppBuilder& AppBuilder::set_setup_hook(SetupHook hook) {
  setup_hook_ = std::move(hook);
  return *this;
}

Result<App> AppBuilder::build(config::Configuration configuration,
                              std::unique_ptr<Backend> backend) {
  // The key is moved out here and the services further down, so a builder serves for one build.
  auto state =
      std::make_shared<AppState>(std::move(key_), std::move(configuration), std::move(backend));
  // Must come first: the steps below ask the backend for its window queries and its transport, and
  // a failure here leaves nothing else to undo.
  if (auto ready = state->backend->init(state->config); !ready) {
    return support::unexpected(ready.error());
  }
  state->services = builtin::make_builtin_services(state->backend->shell_queries());
  for (auto& service : services_) state->services.push_back(std::move(service));
  services_.clear();
  state->setup_hook = setup_hook_;
  state->bridge_script =
      bridge::prepare_bridge_script(state->key, state->backend->bridge_transport());
  state->gate.emplace(state->key, state->config.access_rules,
                      state->config.settings.front_end_address);
  state->runtime = std::make_unique<TaskRuntime>(2);
  // Set only once the gate and the runtime exist, since the route's run half uses the runtime
  // without testing for it.
  state->backend->set_call_route(call_route(state));
  // Set-up comes last so that each service meets a complete state. An error names the service at
  // fault and returns no App.
  for (const auto& service : state->services) {
    if (auto done = service->setup(*state); !done) {
      return fail(std::string(messages::service_setup_failed) + std::string(service->name()) +
                  ": " + done.error());
    }
  }
  return App(std::move(state));
}

}  // namespace shell
