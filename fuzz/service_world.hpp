// The gate of gate_world.hpp with the built-in services behind it, answering
// window questions at once about one window "main".
#pragma once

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
};

}  // namespace fuzz
