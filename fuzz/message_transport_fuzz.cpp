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
// message itself. Bit 1: the run's key (else the page's text). Bits 2-7,
// a value v: the arguments text is repeated v + 1 times below 56, and
// 2^(v-50) times (64 to 8,192) from 56 on, so that deep nesting and texts
// beyond the size bound are reached from short inputs while most runs stay
// small and fast (the large ones set the pace of a run).
#include <cstddef>
#include <cstdint>
#include <cstring>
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

std::string json_text(std::string_view text) {
  return nlohmann::json(std::string(text))
      .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The message is put together by hand: a large one is the arguments text
// escaped once and copied many times, which keeps the cost of a run in the
// decoder under test rather than in building its input.
std::string message_from_parts(std::uint8_t form, std::string_view rest) {
  auto parts = split(rest, 3);
  const std::size_t v = form >> 2;
  const std::size_t times = v < 56 ? v + 1 : std::size_t{1} << (v - 50);
  const bool right_key = (form & 2) != 0;
  std::string key = right_key ? run_key : std::string(parts[1].substr(0, 20));
  if (!right_key && key == run_key) key += "!";
  const std::string head = "{\"cmd\":" + json_text(parts[0]) +
                           ",\"origin\":\"https://app.veltrano.ai\",\"key\":" + json_text(key) +
                           ",\"args\":\"";
  const std::string quoted = json_text(parts[2]);
  const std::string_view piece = std::string_view(quoted).substr(1, quoted.size() - 2);
  constexpr std::string_view tail = "\"}";
  std::string message(head.size() + piece.size() * times + tail.size(), '\0');
  char* at = message.data();
  std::memcpy(at, head.data(), head.size());
  at += head.size();
  for (std::size_t i = 0; i < times; ++i, at += piece.size()) {
    std::memcpy(at, piece.data(), piece.size());
  }
  std::memcpy(at, tail.data(), tail.size());
  return message;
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
