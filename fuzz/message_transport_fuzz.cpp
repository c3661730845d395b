// Drives the message transport's decoding end to end: a raw message text,
// as the native handler receives it, through the decoder that the GTK
// handler calls, up to the Call and the gate's verdict and, when admitted,
// the built-in services. Beyond memory and undefined-behaviour errors (a
// stack overflow included) it checks that a caller without the key is
// never answered, that arguments the bounds refuse reach no service, that
// no envelope above its size bound is decoded, and that a service that
// takes a command answers it exactly once.
//
// Input layout: byte 0 picks the form; the rest is split at NUL bytes into
// identifier, key choice, arguments. Form bit 0: the rest is the raw
// message itself. Bit 1: the run's key (else the page's text). Bits 2-7,
// a value v: below 62 the arguments text is repeated v + 1 times, at 62
// 128 times, so that nesting past its bound is reached from short inputs
// while runs stay small and fast. At 63 the size is drawn around a bound
// instead: the next two bytes are an offset d and the third byte c picks
// the bound (c mod 3: the arguments', the whole envelope's, the head's);
// the arguments or the head are filled to exactly that bound + d bytes. d
// is taken as signed when c < 3 and as 1 + its unsigned value otherwise:
// sizes up to 64 KiB past each bound, which the decoder refuses at once,
// are the common case, and sizes at or below a bound, which it scans
// whole, a rare one.
#include <algorithm>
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
#include "bridge/messages.hpp"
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

// A message under construction. Large ones are built with plain memory
// copies: the instrumented string operations of a fuzzing build copy byte
// by byte, and would set the pace of a run near a bound.
class Buffer {
 public:
  explicit Buffer(std::size_t capacity) : data_(new char[capacity]) {}
  void append(std::string_view text) {
    // An empty view may hold no pointer at all, which memcpy may not get.
    if (text.empty()) return;
    std::memcpy(data_.get() + size_, text.data(), text.size());
    size_ += text.size();
  }
  // `piece` repeated and cut to exactly `count` bytes ("" repeats as
  // spaces), doubling what is there already.
  void append_filled(std::string_view piece, std::size_t count) {
    if (piece.empty()) piece = " ";
    char* out = data_.get() + size_;
    std::size_t done = std::min(piece.size(), count);
    std::memcpy(out, piece.data(), done);
    while (done < count) {
      const std::size_t more = std::min(done, count - done);
      std::memcpy(out + done, out, more);
      done += more;
    }
    size_ += count;
  }
  std::string_view view() const { return {data_.get(), size_}; }

 private:
  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
};

enum class Bound { arguments, envelope, head };

Buffer message_from_parts(std::uint8_t form, std::string_view rest) {
  const std::size_t v = form >> 2;
  std::ptrdiff_t offset = 0;
  Bound bound = Bound::arguments;
  if (v == 63 && rest.size() >= 3) {
    const auto drawn = static_cast<std::uint16_t>(static_cast<unsigned char>(rest[0]) |
                                                  (static_cast<unsigned char>(rest[1]) << 8));
    const auto choice = static_cast<unsigned char>(rest[2]);
    offset = choice < 3 ? static_cast<std::int16_t>(drawn) : std::ptrdiff_t{drawn} + 1;
    bound = static_cast<Bound>(choice % 3);
    rest.remove_prefix(3);
  }
  auto parts = split(rest, 3);
  const bool right_key = (form & 2) != 0;
  std::string key = right_key ? run_key : std::string(parts[1].substr(0, 20));
  if (!right_key && key == run_key) key += "!";
  // The head in two halves around the end of the identifier's text, where
  // padding (which needs no escaping) can go.
  const std::string cmd = json_text(parts[0]);
  const std::string before = "{\"cmd\":" + cmd.substr(0, cmd.size() - 1);
  const std::string after =
      "\",\"origin\":\"https://app.veltrano.ai\",\"key\":" + json_text(key) + "}\n";
  const std::size_t head = before.size() + after.size() - 1;  // without the line break
  if (v == 63) {
    auto around = [offset](std::size_t at) {
      return static_cast<std::size_t>(
          std::max<std::ptrdiff_t>(0, static_cast<std::ptrdiff_t>(at) + offset));
    };
    std::size_t pad = 0;
    std::size_t fill = parts[2].size();
    switch (bound) {
      case Bound::head: {
        // The identifier padded so that the head has exactly its bound + d
        // bytes.
        const std::size_t target = around(bridge::limits::max_envelope_head_bytes);
        pad = target > head ? target - head : 0;
        break;
      }
      case Bound::arguments:
        fill = around(bridge::limits::max_argument_bytes);
        break;
      case Bound::envelope: {
        const std::size_t target = around(bridge::limits::max_envelope_bytes);
        fill = target > head + 1 ? target - head - 1 : 0;
        break;
      }
    }
    Buffer message(head + 1 + pad + fill);
    message.append(before);
    message.append_filled("c", pad);
    message.append(after);
    // Arguments the decoder takes whole begin with a byte no JSON text
    // begins with: their bounds are scanned, but the parser (whose work
    // on megabytes does not depend on the bounds) gives up at once.
    if (offset <= 0 && fill > 0 && bound != Bound::head) {
      message.append("!");
      --fill;
    }
    message.append_filled(parts[2], fill);
    return message;
  }
  const std::size_t times = v < 62 ? v + 1 : 128;
  Buffer message(head + 1 + parts[2].size() * times);
  message.append(before);
  message.append(after);
  for (std::size_t i = 0; i < times; ++i) message.append(parts[2]);
  return message;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  World& w = world();
  const std::uint8_t form = data[0];
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const Buffer built = (form & 1) ? Buffer(0) : message_from_parts(form, rest);
  const std::string_view raw = (form & 1) ? rest : built.view();

  auto decoded = bridge::decode_message(raw);
  // Nothing above the envelope's bound is decoded, and arguments that pass
  // unfaulted are within their own bound.
  if (decoded && raw.size() > bridge::limits::max_envelope_bytes) __builtin_trap();
  if (!decoded) return 0;
  if (!decoded->call.arguments_fault &&
      raw.size() - raw.find('\n') - 1 > bridge::limits::max_argument_bytes) {
    __builtin_trap();
  }
  // No identifier above its bound is kept; such a call is marked instead.
  if (decoded->call.identifier.size() > bridge::limits::max_identifier_bytes ||
      (decoded->call.identifier_too_long && !decoded->call.identifier.empty())) {
    __builtin_trap();
  }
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
  // With the key, an over-long identifier gets its one text, whoever calls.
  if (call.identifier_too_long &&
      (!std::holds_alternative<bridge::Refused>(verdict) ||
       std::get<bridge::Refused>(verdict).text != bridge::messages::identifier_too_long())) {
    __builtin_trap();
  }
  if (std::holds_alternative<bridge::Refused>(verdict)) return 0;
  auto& admitted = std::get<bridge::Admitted>(verdict);
  if (call.arguments_fault) __builtin_trap();
  w.run_admitted(admitted, call);
  return 0;
}
