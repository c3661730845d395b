// The page-facing half of the bridge's two transports, free of any web
// view: what an answer carries on each. Backends only move bytes between
// their web view and these functions; the calls themselves are decoded by
// the bridge (request_decoder.hpp, message_decoder.hpp) and addressed by
// the web view's DocumentSession.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>
#include <nlohmann/json_fwd.hpp>

#include "bridge/request_decoder.hpp"

namespace shell::transport {

// The request transport's URL scheme.
inline constexpr std::string_view scheme = "ipc";

inline constexpr int status_ok = 200;
inline constexpr int status_no_content = 204;
inline constexpr int status_refused = 400;
inline constexpr int status_wrong_method = 405;

// An answer on the scheme.
struct DirectAnswer {
  int status = status_ok;
  std::string body;  // JSON text, or empty
};

// The answer to a request that never reaches a service (a preflight, a
// wrong method, a wrong key, a refusal); nullopt for a call.
std::optional<DirectAnswer> answer_without_call(const bridge::RequestOutcome& outcome);

// The answer of a service to a call on the scheme.
DirectAnswer call_answer(bool ok, const nlohmann::json& value);

// Headers of every answer on the scheme: any frame may read the answer to
// its own request, since each call is judged by its Origin header.
const std::vector<std::pair<std::string_view, std::string_view>>& answer_headers();

// The JSON body of an answer: the value or the error itself.
std::string answer_body(const nlohmann::json& value);

// The reply to a posted message: {"ok":true,"value":..} or
// {"ok":false,"error":..}, as text; the bridge script unwraps it.
std::string reply_envelope(bool ok, nlohmann::json value);

}  // namespace shell::transport
