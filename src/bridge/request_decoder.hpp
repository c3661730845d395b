// Turning one request of the bridge's own URL scheme into a Call, in an
// order that keeps the body untouched until the call is admitted: method,
// then the gate on what the head says (origin, key, access rules,
// identifier), then the content type, then the body (read once, up to a
// cap) and the arguments. Every platform's request transport goes through
// here; it only reads the request's parts for it.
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

// The largest request body the bridge reads: the arguments' own bound, so
// that both transports refuse the same calls with the same text. A
// notification with a long text fits many times over; more than this is
// refused before parsing.
inline constexpr std::size_t max_request_body_bytes = limits::max_argument_bytes;

// The request's parts as the web view hands them over; a header the request
// does not carry is nullopt.
struct RequestHead {
  std::string_view method;
  // The address's path, still percent-encoded: "/plugin%3Aapp%7Cversion".
  std::string_view path;
  // Set by the web view to the calling frame's origin; page script cannot.
  std::optional<std::string_view> origin;
  std::optional<std::string_view> key;
  std::optional<std::string_view> content_type;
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
// Reads the body, at most `limit` bytes plus one so that an oversized body
// shows; called at most once, and only for an admitted call.
using BodyReader = std::function<std::string(std::size_t limit)>;

struct RequestLabels {
  std::string window_label;
  std::string webview_label;
};

RequestOutcome decode_request(const RequestHead& head, const Judge& judge,
                              const BodyReader& read_body, RequestLabels labels);

// Whether a Content-Type value is JSON: "application/json", in any case,
// with or without parameters.
bool is_json_content_type(std::string_view value);

}  // namespace bridge
