// Drives the handling of one page command with arbitrary parts: identifier,
// page address, key and JSON arguments. The call goes through the gate
// (origin, key, access rules, identifier) and, when admitted, to the
// built-in services, answered on the spot. Beyond memory and
// undefined-behaviour errors it checks that a wrong key is never answered,
// that a refusal of a service command names the whole identifier, and that
// a service that takes a command answers it exactly once.
//
// Input layout: byte 0 picks the key (right or not) and the window label;
// the rest is split at NUL bytes into identifier, page address, arguments.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "bridge/gate.hpp"
#include "bridge/identifier.hpp"
#include "config/configuration.hpp"
#include "shell/builtin/builtin_services.hpp"

namespace {

constexpr char run_key[] = "0123456789abcdefghij";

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

class CountingResponder final : public shell::Responder {
 public:
  void resolve(nlohmann::json value) override { answers++, (void)value.dump(); }
  void reject(nlohmann::json error) override { answers++, (void)error.dump(); }
  int answers = 0;
};

struct World {
  config::Configuration configuration = *config::build_configuration();
  InlineQueries queries;
  std::vector<std::unique_ptr<shell::Service>> services =
      shell::builtin::make_builtin_services(&queries);
  std::vector<std::string> lines;
  bridge::Gate gate{bridge::BridgeKey::from_text(run_key), configuration.access_rules,
                    configuration.settings.front_end_address,
                    [this](std::string_view line) { lines.emplace_back(line); }};
};

World& world() {
  static World w;
  return w;
}

std::vector<std::string_view> split(std::string_view text, std::size_t parts) {
  std::vector<std::string_view> out;
  while (out.size() + 1 < parts) {
    auto at = text.find('\0');
    if (at == std::string_view::npos) break;
    out.push_back(text.substr(0, at));
    text.remove_prefix(at + 1);
  }
  out.push_back(text);
  while (out.size() < parts) out.emplace_back();
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  World& w = world();
  const std::uint8_t mode = data[0];
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  auto parts = split(rest, 3);

  bridge::Call call;
  call.identifier = std::string(parts[0]);
  call.page_address = std::string(parts[1]);
  call.arguments = nlohmann::json::parse(parts[2], nullptr, false);
  if (call.arguments.is_discarded()) call.arguments = nlohmann::json();
  call.window_label = (mode & 2) ? "main" : std::string(parts[1].substr(0, 8));
  call.webview_label = call.window_label;
  const bool right_key = (mode & 1) != 0;
  call.key = right_key ? run_key : std::string(parts[0].substr(0, 20));
  if (call.key == run_key && !right_key) call.key += "!";

  w.lines.clear();
  bridge::Verdict verdict = w.gate.judge(call);
  if (!right_key) {
    if (!std::holds_alternative<bridge::Unanswered>(verdict) || w.lines.size() != 1) {
      __builtin_trap();
    }
    return 0;
  }
  if (std::holds_alternative<bridge::Unanswered>(verdict)) __builtin_trap();
  if (auto* refused = std::get_if<bridge::Refused>(&verdict)) {
    if (refused->text.find(call.identifier) == std::string::npos) __builtin_trap();
    return 0;
  }
  auto& admitted = std::get<bridge::Admitted>(verdict);
  // Only identifiers of the rules get this far.
  if (!w.configuration.access_rules.allowed.contains(call.identifier)) __builtin_trap();
  for (auto& service : w.services) {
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
  return 0;
}
