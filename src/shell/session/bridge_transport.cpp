#include "shell/session/bridge_transport.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "bridge/bridge_script.hpp"
#include "bridge/request_decoder.hpp"
#include "shell/messages.hpp"

namespace shell::transport {

namespace {

using Json = nlohmann::json;

std::string dump(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

std::optional<DirectAnswer> answer_without_call(const bridge::RequestOutcome& outcome) {
  if (std::holds_alternative<bridge::request::Preflight>(outcome)) {
    return DirectAnswer{status_no_content, ""};
  }
  if (std::holds_alternative<bridge::request::WrongMethod>(outcome)) {
    return DirectAnswer{status_wrong_method, answer_body(messages::wrong_method)};
  }
  // Finished at once with the status that the page script never settles:
  // nothing of the call is held until the document goes, and a frame
  // without our script gets an empty refusal.
  if (std::holds_alternative<bridge::request::Unanswered>(outcome)) {
    return DirectAnswer{static_cast<int>(bridge::unanswered_status), ""};
  }
  if (const auto* refused = std::get_if<bridge::request::Refused>(&outcome)) {
    return DirectAnswer{status_refused, answer_body(refused->text)};
  }
  return std::nullopt;
}

DirectAnswer call_answer(bool ok, const nlohmann::json& value) {
  return DirectAnswer{ok ? status_ok : status_refused, answer_body(value)};
}

const std::vector<std::pair<std::string_view, std::string_view>>& answer_headers() {
  static const std::vector<std::pair<std::string_view, std::string_view>> headers{
      {"Content-Type", "application/json"},
      {"Access-Control-Allow-Origin", "*"},
      {"Access-Control-Allow-Methods", "POST, OPTIONS"},
      {"Access-Control-Allow-Headers",
       "Content-Type, Veltrano-Bridge-Key, Veltrano-Bridge-Arguments, Veltrano-Bridge-Call"},
      {"Access-Control-Max-Age", "600"},
      // Answers are never documents: a refusal quotes the page's own text.
      {"X-Content-Type-Options", "nosniff"},
      {"Cache-Control", "no-store"},
  };
  return headers;
}

std::string answer_body(const nlohmann::json& value) { return dump(value); }

std::string reply_envelope(bool ok, nlohmann::json value) {
  if (ok) return dump(Json{{"ok", true}, {"value", std::move(value)}});
  return dump(Json{{"ok", false}, {"error", std::move(value)}});
}

}  // namespace shell::transport
