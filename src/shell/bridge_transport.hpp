// The page-facing half of the bridge's two transports, free of any web
// view: how a request on the "ipc" scheme and a posted message become a
// call, with their bounds, and what an answer carries. Backends only move
// bytes between their web view and these functions.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "bridge/call.hpp"
#include "url/url.hpp"

namespace shell::transport {

// The request transport's URL scheme.
inline constexpr std::string_view scheme = "ipc";

// A call's body, request or message, larger than this is refused unread
// beyond the bound: no command takes anything near it.
inline constexpr std::size_t max_call_bytes = std::size_t{4} << 20;
// Nesting deeper than this is refused before parsing.
inline constexpr std::size_t max_call_depth = 128;

inline constexpr int status_ok = 200;
inline constexpr int status_no_content = 204;
inline constexpr int status_refused = 400;
inline constexpr int status_wrong_method = 405;
inline constexpr int status_too_large = 413;

// What the scheme handler read of one request. `origin` is the Origin
// header, which the web view sets to the calling frame's origin and page
// script cannot set.
struct SchemeRequest {
  std::string_view method = {};
  std::string_view path = {};  // "/plugin%3Aapp%7Cversion"
  std::string_view origin = {};
  std::string_view key = {};
  std::string_view body = {};
  bool body_truncated = false;  // the transport stopped reading at the bound
};

// Answered at once, without reaching the bridge.
struct DirectAnswer {
  int status = status_ok;
  std::string body;  // JSON text
};

std::variant<DirectAnswer, bridge::Call> read_scheme_request(const SchemeRequest& request,
                                                             std::string_view window_label);

// Headers of every answer on the scheme: any frame may read the answer to
// its own request, since each call is judged by its Origin header.
const std::vector<std::pair<std::string_view, std::string_view>>& answer_headers();

// The JSON body of an answer: the value or the error itself.
std::string answer_body(const nlohmann::json& value);

// A posted message {"cmd","args","key","origin"}. The caller is judged
// local only when the main frame's committed document is local and the
// origin the bridge script captured in the posting document is local too;
// otherwise the call has no address, which no grant admits. Nothing for a
// message that is not a bounded JSON object.
std::optional<bridge::Call> read_message(std::string_view text, bool main_frame_local,
                                         const std::optional<url::Url>& front_end,
                                         std::string_view window_label);

// The reply to a posted message: {"ok":true,"value":..} or
// {"ok":false,"error":..}, as text; the bridge script unwraps it.
std::string reply_envelope(bool ok, nlohmann::json value);

// "plugin%3Aapp%7Cversion" -> "plugin:app|version". A broken escape or an
// escaped NUL yields the empty identifier, which no command has.
std::string command_of_path(std::string_view path);

// Whether `text` nests arrays and objects deeper than `limit`; strings are
// skipped, so brackets inside them do not count.
bool nests_deeper_than(std::string_view text, std::size_t limit);

}  // namespace shell::transport
