// The gate of gate_world.hpp with the built-in services behind it, answering
// window questions at once about one window "main".
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gate_world.hpp"
#include "shell/builtin/builtin_services.hpp"

namespace fuzz {

class InlineQueries final : public shell::builtin::ShellQueries {
 public:
  void on_window_thread(std::function<void()> task) override { task(); }
  std::vector<std::string> window_labels() const override { return {"main"}; }
  std::optional<shell::builtin::WindowFacts> window(std::string_view label) const override {
    if (label != "main") return std::nullopt;
    return shell::builtin::WindowFacts{.label = "main", .title = "VELTRANO AI"};
  }
  std::vector<shell::builtin::WebviewFacts> webviews() const override {
    return {{"main", "main", {0, 0}, {800, 600}}};
  }
};

// Counts answers; writing each one out exercises the JSON writer too.
class CountingResponder final : public shell::Responder {
 public:
  void resolve(nlohmann::json value) override { answers++, (void)value.dump(); }
  void reject(nlohmann::json error) override { answers++, (void)error.dump(); }
  int answers = 0;
};

struct ServiceWorld : GateWorld {
  InlineQueries queries;
  std::vector<std::unique_ptr<shell::Service>> services =
      shell::builtin::make_builtin_services(&queries);

  // Hands an admitted call to the service it names; a service that takes a
  // command must answer it exactly once.
  void run_admitted(const bridge::Admitted& admitted, const bridge::Call& call) {
    for (auto& service : services) {
      if (service->name() != admitted.service) continue;
      auto responder = std::make_shared<CountingResponder>();
      shell::Invocation invocation{.service = admitted.service,
                                   .command = admitted.command,
                                   .arguments = call.arguments,
                                   .window_label = call.window_label,
                                   .webview_label = call.webview_label,
                                   .responder = responder,
                                   .send_to_channel = [](std::uint32_t, nlohmann::json) {},
                                   .grants = admitted.grants};
      const bool handled = service->handle(invocation);
      if (handled != (responder->answers == 1)) __builtin_trap();
    }
  }
};

}  // namespace fuzz
