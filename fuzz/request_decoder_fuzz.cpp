// Drives one request of the bridge's URL scheme, as the web view hands it
// over (method, path, Origin, key and arguments headers; the body is never
// read), through the request decoder, which asks the gate before it looks
// at the arguments, and the gate again for a decoded call, as the shell
// does. Beyond memory and undefined-behaviour errors it checks that the
// arguments are looked at only with the right key and an admitted call,
// that a wrong key is never answered and is reported once, and that no
// arguments header above its cap is decoded.
//
// Input layout: byte 0 picks the method, whether the key is right, wrong or
// absent, and whether the headers are present; the rest is split at the
// first four NUL bytes into path, Origin, key, a spare part and the
// arguments header.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "bridge/gate.hpp"
#include "bridge/limits.hpp"
#include "bridge/messages.hpp"
#include "bridge/request_decoder.hpp"
#include "config/configuration.hpp"
#include "gate_world.hpp"

namespace {

using fuzz::run_key;
using fuzz::split;
using World = fuzz::GateWorld;

World& world() {
  static World w;
  return w;
}

constexpr std::string_view methods[] = {"POST", "OPTIONS", "GET", "post"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  World& w = world();
  const std::uint8_t mode = data[0];
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  auto parts = split(rest, 5);

  bridge::RequestHead head;
  head.method = methods[mode & 3];
  // The path is mostly the input's; the top bit of the spare part's first
  // byte stands for an address the transport would not take apart.
  if (parts[3].empty() || (static_cast<unsigned char>(parts[3][0]) & 0x80) == 0) {
    head.path = parts[0];
  }
  if (mode & 4) head.origin = parts[1];
  // Mostly the right key, so that the arguments are reached; else the input's.
  const unsigned key_mode = (mode >> 3) & 3;
  if (key_mode == 1) head.key = parts[2];
  if (key_mode >= 2) head.key = run_key;
  const bool right_key = head.key && *head.key == run_key;
  // A header above the cap without allocating one for every input: the
  // top bit makes the transport report a size past it (a header is never
  // read at that size, so its text is the input's).
  const bool oversized = (mode & 128) != 0;
  const std::string arguments(parts[4]);
  int reads = 0;
  if (mode & 32) {
    head.arguments_size =
        oversized ? bridge::max_arguments_header_bytes + 1 + arguments.size() : arguments.size();
    head.read_arguments = [&arguments, &reads] {
      ++reads;
      return arguments;
    };
  }

  w.lines.clear();
  bridge::RequestOutcome outcome = bridge::decode_request(
      head, [&w](const bridge::Call& call) { return w.gate.judge(call); },
      bridge::RequestLabels{"main", "main"});

  if (std::holds_alternative<bridge::request::Refused>(outcome)) {
    // Without the header: refused, and only once the gate admitted the call.
    const auto& text = std::get<bridge::request::Refused>(outcome).text;
    if (text == bridge::messages::request_without_arguments &&
        (head.arguments_size || !right_key)) {
      __builtin_trap();
    }
  }
  // The arguments are read at most once, and never for a caller the gate
  // refused, nor past their bound.
  if (reads > 1 || (reads == 1 && (!right_key || oversized))) __builtin_trap();
  if (head.method == "POST" && !right_key) {
    if (!std::holds_alternative<bridge::request::Unanswered>(outcome)) __builtin_trap();
    if (w.lines.size() != 1) __builtin_trap();
    return 0;
  }
  if (const auto* refused = std::get_if<bridge::request::Refused>(&outcome)) {
    // An over-long identifier gets its one text, whatever else is wrong.
    if ((!head.path || head.path->size() > bridge::max_path_bytes) &&
        refused->text != bridge::messages::identifier_too_long()) {
      __builtin_trap();
    }
    // Too large a header is the same argument fault as too large a message.
    if (oversized && refused->text.starts_with("invalid args") &&
        refused->text.find(bridge::messages::arguments_too_large()) == std::string::npos) {
      __builtin_trap();
    }
    return 0;
  }
  auto* admitted = std::get_if<bridge::request::Admitted>(&outcome);
  if (admitted == nullptr) return 0;
  const bridge::Call& call = admitted->call;
  // Admitted only with readable arguments within their bound.
  if (oversized || call.arguments_fault) __builtin_trap();
  if (call.key != run_key) __builtin_trap();
  if (call.identifier_too_long || call.identifier.empty()) __builtin_trap();
  if (call.identifier.size() > bridge::limits::max_identifier_bytes) __builtin_trap();
  // The verdict that travels with the call is the one the gate gives it.
  bridge::Verdict verdict = w.gate.judge(call);
  const auto* again = std::get_if<bridge::Admitted>(&verdict);
  if (again == nullptr || again->service != admitted->verdict.service ||
      again->command != admitted->verdict.command) {
    __builtin_trap();
  }
  return 0;
}
