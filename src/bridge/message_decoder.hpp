// The message transport's wire form, decoded without trusting the page.
//
// The bridge's sender script (in a script world of its own, where no page
// script runs) posts one text per call: a head, a line break, and the
// arguments as the page's own JSON text:
//   {"cmd": "<identifier>", "origin": "<document origin>",
//    "key": "<bridge key>"[, "call": "<call id>"]}\n<arguments>
// A "call" is the id of a call resent as a message after its request
// failed; a call sent as a message in the first place has none.
// JSON text never holds a raw line break, so the first one ends the head.
// The arguments travel as they are, unescaped, so that the envelope is never
// larger than its arguments by more than the head's bound; a text above
// limits::max_envelope_bytes is refused before anything of it is parsed.
// The head is flat and small, parsed whole; the page's own JSON is bounded
// and parsed separately, its faults kept for the gate to answer only an
// admitted caller.
#pragma once

#include <string>
#include <string_view>

#include "bridge/call.hpp"
#include "support/expected.hpp"

namespace bridge {

// The fields of the envelope as the sender script wrote them; the labels of
// the call are the transport's to fill in.
struct DecodedMessage {
  Call call;
  std::string claimed_origin;  // the document origin the sender captured
};

// The text is not an envelope of our sender's (no head line of strings, or
// larger than the bounds). No page can post such a text, so it gets no
// answer beyond the web view's own rejection.
struct NotAnEnvelope {};

support::expected<DecodedMessage, NotAnEnvelope> decode_message(std::string_view raw);

}  // namespace bridge
