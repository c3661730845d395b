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
#include "service_world.hpp"
#include "shell/builtin/builtin_services.hpp"

namespace {

using fuzz::run_key;
using fuzz::split;
using World = fuzz::ServiceWorld;

World& world() {
  static World w;
  return w;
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
  w.run_admitted(admitted, call);
  return 0;
}
