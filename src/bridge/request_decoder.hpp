// Turning one request of the bridge's own URL scheme into a Call: method,
// then the gate on what the head says (origin, key, access rules,
// identifier), then the arguments. Every platform's request transport goes
// through here; it only reads the request's parts for it.
//
// The arguments travel percent-encoded in a header of their own, never in
// the body, and no body is ever read: a web view cannot always hand one
// over safely (WebKitGTK crashes when asked for the body of a request that
// carries a Blob or a file), and a header arrives with the head, so its
// size is judged before anything is decoded.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "bridge/call.hpp"
#include "bridge/gate.hpp"
#include "bridge/limits.hpp"

namespace bridge {

// The header that names the call (see shell/call_memory.hpp).
inline constexpr std::string_view call_header = "Veltrano-Bridge-Call";
// The header that carries the arguments, percent-encoded UTF-8.
inline constexpr std::string_view arguments_header = "Veltrano-Bridge-Arguments";
// The largest arguments header read: every byte of arguments at their bound
// written as an escape. Larger is refused before anything is decoded; what
// is decoded then meets the arguments' own bound, so that both transports
// refuse the same calls with the same text.
inline constexpr std::size_t max_arguments_header_bytes = 3 * limits::max_argument_bytes;

// The request's parts as the web view hands them over; a header the request
// does not carry is nullopt.
struct RequestHead {
  std::string_view method;
  // The address's path, still percent-encoded: "/plugin%3Aapp%7Cversion".
  std::string_view path;
  // Set by the web view to the calling frame's origin; page script cannot.
  std::optional<std::string_view> origin;
  std::optional<std::string_view> key;
  // The arguments header, still percent-encoded.
  std::optional<std::string_view> arguments;
  // The page's name for the call.
  std::optional<std::string_view> call_id;
};

namespace request {
// A CORS preflight: answered empty, with the CORS headers.
struct Preflight {};
// Anything but POST or OPTIONS.
struct WrongMethod {};
// A missing or wrong key: the page must see no answer, and the transport
// must keep nothing for it.
struct Unanswered {};
// Refused with this text before any service sees it.
struct Refused {
  std::string text;
};
}  // namespace request

using RequestOutcome = std::variant<request::Preflight, request::WrongMethod, request::Unanswered,
                                    request::Refused, Call>;

// The gate's verdict on a call; given the call without its arguments.
using Judge = std::function<Verdict(const Call& call)>;

struct RequestLabels {
  std::string window_label;
  std::string webview_label;
};

RequestOutcome decode_request(const RequestHead& head, const Judge& judge, RequestLabels labels);

}  // namespace bridge
