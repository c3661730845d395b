// Drives one request of the bridge's URL scheme, as the web view hands it
// over (method, path, Origin, key and Content-Type headers, body), through
// the request decoder, which asks the gate before it reads the body, and
// the gate again for a decoded call, as the shell does. Beyond memory and
// undefined-behaviour errors it checks that nothing of the body is read
// unless the key is right, that a wrong key is never answered and is
// reported once, that the body of a call the gate refuses is never read,
// and that no body above the cap is parsed.
//
// Input layout: byte 0 picks the method, whether the key is right, wrong or
// absent, and whether the headers are present; the rest is split at the
// first four NUL bytes into path, Origin, key, Content-Type and body.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "bridge/gate.hpp"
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
  head.path = parts[0];
  if (mode & 4) head.origin = parts[1];
  // Mostly the right key, so that the body is reached; else the input's.
  const unsigned key_mode = (mode >> 3) & 3;
  if (key_mode == 1) head.key = parts[2];
  if (key_mode >= 2) head.key = run_key;
  const bool right_key = head.key && *head.key == run_key;
  if (mode & 32) {
    head.content_type = parts[3];
  } else if (mode & 64) {
    head.content_type = "application/json";
  }
  // A body above the cap without allocating one for every input: the top
  // bit makes the reader pad the input's body past the cap.
  const bool oversized = (mode & 128) != 0;

  w.lines.clear();
  bool body_read = false;
  bridge::RequestOutcome outcome = bridge::decode_request(
      head, [&w](const bridge::Call& call) { return w.gate.judge(call); },
      [&](std::size_t limit) {
        body_read = true;
        std::string body(parts[4]);
        if (oversized) body.resize(limit + 1, ' ');
        return body;
      },
      bridge::RequestLabels{"main", "main"});

  if (body_read && !right_key) __builtin_trap();
  if (body_read && std::holds_alternative<bridge::request::Refused>(outcome)) {
    const auto& text = std::get<bridge::request::Refused>(outcome).text;
    if (text != bridge::messages::request_not_json && text.find("larger") == std::string::npos) {
      __builtin_trap();
    }
  }
  if (head.method == "POST" && !right_key) {
    if (!std::holds_alternative<bridge::request::Unanswered>(outcome)) __builtin_trap();
    if (w.lines.size() != 1) __builtin_trap();
    return 0;
  }
  auto* call = std::get_if<bridge::Call>(&outcome);
  if (call == nullptr) return 0;
  // Too large a body is the same argument fault as too large a message.
  if (oversized && call->arguments_fault != bridge::ArgumentsFault::too_large) __builtin_trap();
  if (call->key != run_key) __builtin_trap();

  bridge::Verdict verdict = w.gate.judge(*call);
  if (std::holds_alternative<bridge::Unanswered>(verdict)) __builtin_trap();
  if (auto* refused = std::get_if<bridge::Refused>(&verdict)) {
    // Argument errors name the command; every other refusal the identifier.
    if (!call->arguments_fault && refused->text.find(call->identifier) == std::string::npos) {
      __builtin_trap();
    }
  }
  return 0;
}
