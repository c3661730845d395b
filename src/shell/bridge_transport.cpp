/*
 * Turns a page's request or posted message into a bridge call, and results back into JSON text.
 * Both ways in share one parser that checks size and nesting before the JSON library sees the
 * text. They differ in where the caller's address comes from: a request carries it in its origin
 * field, while a message only claims one, which must pass a check against the front end's address.
 * No call depends on an earlier one.
 */
#include "shell/bridge_transport.hpp"

#include "bridge/bridge_script.hpp"
#include "bridge/origin.hpp"
#include "support/ascii.hpp"

namespace shell::transport {

namespace {

using Json = nlohmann::json;

// Invalid UTF-8 is written as the replacement character; the library's default handler would throw
// on it. The -1 keeps the text on one line.
std::string dump(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Too large, too deep and malformed all give the same discarded value, which callers test for. The
// final false makes the library return it instead of throwing.
Json parse_bounded(std::string_view text) {
  if (text.size() > max_call_bytes || nests_deeper_than(text, max_call_depth)) {
    return Json(Json::value_t::discarded);
  }
  return Json::parse(text, nullptr, false);
}

std::string text_of(const Json& message, const char* key) {
  auto found = message.find(key);
  return found != message.end() && found->is_string() ? found->get<std::string>() : "";
}

}  // namespace

std::string command_of_path(std::string_view path) {
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  std::string out;
  out.reserve(path.size());
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (path[i] != '%') {
      out += path[i];
      continue;
    }
    // Two digits must follow the percent sign: in "a%3" i is 1 and the size 3, so 1 + 2 >= 3
    // refuses it.
    if (i + 2 >= path.size()) return "";
    const int high = support::ascii::hex_value(path[i + 1]);
    const int low = support::ascii::hex_value(path[i + 2]);
    if (high < 0 || low < 0) return "";
    // "%3A" gives 3 * 16 + 10 = 58, the colon.
    const char byte = static_cast<char>(high * 16 + low);
    if (byte == '\0') return "";
    out += byte;
    i += 2;
  }
  return out;
}

bool nests_deeper_than(std::string_view text, std::size_t limit) {
  std::size_t depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      // Skips the escaped character, so that \" does not end the string.
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      // With a limit of 2, "[[[" stops at the third bracket. The test for depth > 0 below keeps a
      // stray closing bracket from wrapping the unsigned count.
      if (++depth > limit) return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return false;
}

std::variant<DirectAnswer, bridge::Call> read_scheme_request(const SchemeRequest& request,
                                                             std::string_view window_label) {
  if (request.method == "OPTIONS") return DirectAnswer{status_no_content, ""};
  if (request.method != "POST") {
    return DirectAnswer{status_wrong_method,
                        answer_body("the bridge takes POST requests from its web views")};
  }
  if (request.body_truncated || request.body.size() > max_call_bytes) {
    return DirectAnswer{status_too_large, answer_body("the call is too large")};
  }
  bridge::Call call;
  call.identifier = command_of_path(request.path);
  call.arguments = parse_bounded(request.body);
  // A malformed or too deeply nested body becomes null arguments, not a refusal: the call still
  // goes on with its identifier and key.
  if (call.arguments.is_discarded()) call.arguments = Json();
  call.page_address = std::string(request.origin);
  call.window_label = std::string(window_label);
  // One web view per window: it carries the window's label.
  call.webview_label = std::string(window_label);
  call.key = std::string(request.key);
  return call;
}

const std::vector<std::pair<std::string_view, std::string_view>>& answer_headers() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const std::vector<std::pair<std::string_view, std::string_view>> headers{
      {"Content-Type", "application/json"},
      {"Access-Control-Allow-Origin", "*"},
      {"Access-Control-Allow-Methods", "POST, OPTIONS"},
      {"Access-Control-Allow-Headers", "Content-Type, Veltrano-Bridge-Key"},
      {"Access-Control-Max-Age", "600"},
      // Answers are never documents: a refusal quotes the page's own text.
      {"X-Content-Type-Options", "nosniff"},
      {"Cache-Control", "no-store"},
  };
  return headers;
}

std::string answer_body(const nlohmann::json& value) { return dump(value); }

std::optional<bridge::Call> read_message(std::string_view text, bool main_frame_local,
                                         const std::optional<url::Url>& front_end,
                                         std::string_view window_label) {
  Json message = parse_bounded(text);
  if (!message.is_object()) return std::nullopt;
  bridge::Call call;
  call.identifier = text_of(message, "cmd");
  call.arguments = message.contains("args") ? message["args"] : Json();
  const std::string claimed = text_of(message, "origin");
  // Without a front end address nothing counts as local; testing it first also guards the
  // dereference.
  const bool claimed_local =
      front_end && bridge::judge_origin(claimed, *front_end).kind == config::OriginKind::local;
  call.page_address = main_frame_local && claimed_local ? claimed : "null";
  call.window_label = std::string(window_label);
  call.webview_label = std::string(window_label);
  call.key = text_of(message, "key");
  return call;
}

std::string reply_envelope(bool ok, nlohmann::json value) {
  // Each inner pair starts with a string, so the library builds an object from the braces, not an
  // array.
  if (ok) return dump(Json{{"ok", true}, {"value", std::move(value)}});
  return dump(Json{{"ok", false}, {"error", std::move(value)}});
}

}  // namespace shell::transport
