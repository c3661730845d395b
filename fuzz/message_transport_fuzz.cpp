// Drives the message transport's decoding end to end: a raw message text,
// as the native handler receives it, through the decoder that the GTK
// handler calls, up to the Call and the gate's verdict and, when admitted,
// the built-in services. Beyond memory and undefined-behaviour errors (a
// stack overflow included) it checks that a caller without the key is
// never answered, that arguments the bounds refuse reach no service, and
// that a service that takes a command answers it exactly once.
//
// Input layout: byte 0 picks the form; the rest is split at NUL bytes into
// identifier, key choice, arguments. Form bit 0: the rest is the raw
// message itself. Bit 1: the run's key (else the page's text). Bits 2-7:
// the arguments text is repeated that many times squared, so that deep
// nesting and large texts are reached from short inputs.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "bridge/gate.hpp"
#include "bridge/json_bounds.hpp"
#include "bridge/limits.hpp"
#include "bridge/message_decoder.hpp"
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

std::string message_from_parts(std::uint8_t form, std::string_view rest) {
  auto parts = split(rest, 3);
  std::string args;
  const std::size_t times = static_cast<std::size_t>(form >> 2) * (form >> 2) + 1;
  for (std::size_t i = 0; i < times; ++i) args += parts[2];
  const bool right_key = (form & 2) != 0;
  std::string key = right_key ? run_key : std::string(parts[1].substr(0, 20));
  if (!right_key && key == run_key) key += "!";
  return nlohmann::json{{"cmd", std::string(parts[0])},
                        {"origin", "https://app.veltrano.ai"},
                        {"key", key},
                        {"args", args}}
      .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  World& w = world();
  const std::uint8_t form = data[0];
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string raw = (form & 1) ? std::string(rest) : message_from_parts(form, rest);

  auto decoded = bridge::decode_message(raw);
  if (!decoded) return 0;
  bridge::Call call = std::move(decoded->call);
  call.page_address = decoded->claimed_origin;
  call.window_label = call.webview_label = "main";
  // Whatever got through the decoder is within the bounds.
  if (!call.arguments_fault && !call.arguments.is_discarded()) {
    // A dump recurses: it must be shallow by now.
    const std::string again =
        call.arguments.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (bridge::check_json_bounds(again, bridge::limits::max_argument_depth, again.size() + 1) ==
        bridge::BoundBroken::too_deep) {
      __builtin_trap();
    }
  }

  w.lines.clear();
  const bool right_key = call.key == run_key;
  bridge::Verdict verdict = w.gate.judge(call);
  if (!right_key) {
    if (!std::holds_alternative<bridge::Unanswered>(verdict) || w.lines.size() != 1) {
      __builtin_trap();
    }
    return 0;
  }
  if (std::holds_alternative<bridge::Unanswered>(verdict)) __builtin_trap();
  if (std::holds_alternative<bridge::Refused>(verdict)) return 0;
  auto& admitted = std::get<bridge::Admitted>(verdict);
  if (call.arguments_fault) __builtin_trap();
  w.run_admitted(admitted, call);
  return 0;
}
