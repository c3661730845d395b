// Turning one request of the bridge's own URL scheme into a Call: method,
// then the gate on what the head says (origin, key, access rules,
// identifier), then the arguments. A backend whose bridge takes requests
// (Transport::requests_first) goes through here; it only reads the
// request's parts for it.
//
// The arguments travel percent-encoded in a header of their own, never in
// the body, and no body is ever read: a web view cannot always hand one
// over safely (WebKitGTK crashed when asked for the body of a request that
// carried a Blob or a file), and a header arrives with the head, so its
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

// The header that names the call (see shell/session/call_memory.hpp).
inline constexpr std::string_view call_header = "Veltrano-Bridge-Call";
// The header that carries the arguments, percent-encoded UTF-8.
inline constexpr std::string_view arguments_header = "Veltrano-Bridge-Arguments";
// The largest arguments header read: every byte of arguments at their bound
// written as an escape. Larger is refused before anything is decoded; what
// is decoded then meets the arguments' own bound, so that both transports
// refuse the same calls with the same text.
inline constexpr std::size_t max_arguments_header_bytes = 3 * limits::max_argument_bytes;
// The longest path read: "/" and an identifier at its bound, every byte
// written as an escape. A longer one is never decoded: the call is refused
// as an over-long identifier.
inline constexpr std::size_t max_path_bytes = 1 + 3 * limits::max_identifier_bytes;

// The request's parts as the web view hands them over; a header the request
// does not carry is nullopt. Everything a page can make long is judged by
// its size before it is decoded, and the arguments are not even read until
// the gate has admitted the caller: a request without the key costs a
// comparison of short texts, whatever else it carries.
struct RequestHead {
  std::string_view method;
  // The address's path, still percent-encoded: "/plugin%3Aapp%7Cversion".
  // nullopt when the transport found the address too long to be worth
  // reading (longer than max_path_bytes and its scheme and host).
  std::optional<std::string_view> path;
  // Set by the web view to the calling frame's origin; page script cannot.
  std::optional<std::string_view> origin;
  std::optional<std::string_view> key;
  // The page's name for the call.
  std::optional<std::string_view> call_id;
  // The arguments header's size in bytes, nullopt without the header (a
  // transport that holds the text in another encoding gives a lower bound:
  // its length in code units), and how to read it, still percent-encoded.
  std::optional<std::size_t> arguments_size;
  std::function<std::string()> read_arguments;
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
// The call with its arguments, and the gate's verdict on it, given before
// they were read: it goes to its service without being judged again.
struct Admitted {
  Call call;
  bridge::Admitted verdict;
};
}  // namespace request

using RequestOutcome = std::variant<request::Preflight, request::WrongMethod, request::Unanswered,
                                    request::Refused, request::Admitted>;

// The gate's verdict on a call; given the call without its arguments.
using Judge = std::function<Verdict(const Call& call)>;

struct RequestLabels {
  std::string window_label;
  std::string webview_label;
};

RequestOutcome decode_request(const RequestHead& head, const Judge& judge, RequestLabels labels);

}  // namespace bridge
