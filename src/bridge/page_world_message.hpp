// The message transport where the web view has no script worlds of its own
// (WKWebView before macOS 11): the sender runs in the page's world, and the
// native handler cannot reply to a message, so each message names where its
// answer goes and the answer comes back as a script.
//
// The sender (bridge_page_sender.js) posts one text per call: a reply
// reference, a line break, and the envelope that message_decoder.hpp reads:
//   <reference>\n{"cmd": ..., "origin": ..., "key": ...}\n<arguments>
// The reference is the sender's document token, ":" and the call's number;
// the sender takes an answer only under its own token, so that an answer
// that arrives after the next document has started is dropped there.
//
// The handler is reachable there from every script and frame of the page:
// what keeps the others out is the key, which only the bridge's scripts in
// the top frame hold, exactly as on the request transport; the caller is
// judged by DocumentSession's rule for messages.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/limits.hpp"
#include "support/expected.hpp"

namespace bridge {

// A reference: 1 to 64 of "0"-"9", "a"-"f" and ":".
inline constexpr std::size_t max_reply_reference_bytes = 64;
inline constexpr std::size_t max_page_world_message_bytes =
    max_reply_reference_bytes + 1 + limits::max_envelope_bytes;
// The function of the page sender that takes each answer.
inline constexpr std::string_view page_world_reply_function = "__VELTRANO_BRIDGE_REPLY__";

struct PageWorldMessage {
  std::string_view reference;
  std::string_view envelope;  // for decode_message
};

// The text is no page sender's: no reference before its first line break,
// or larger than the bound. It gets no answer: there is nowhere to send one.
struct NoReplyReference {};

support::expected<PageWorldMessage, NoReplyReference> split_page_world_message(
    std::string_view raw);

// The script that hands `reply` (the reply envelope of the with-reply
// transport, shell/session/bridge_transport.hpp) to the sender under `reference`;
// nullopt when the envelope could not be read, which the sender answers as
// an undelivered call.
std::string page_world_reply_script(std::string_view reference,
                                    const std::optional<std::string>& reply);

}  // namespace bridge
