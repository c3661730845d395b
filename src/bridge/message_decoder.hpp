// The message transport's wire form, decoded without trusting the page.
//
// The bridge's sender script (in a script world of its own, where no page
// script runs) posts one flat JSON object per call:
//   {"cmd": "<identifier>", "origin": "<document origin>",
//    "key": "<bridge key>", "args": "<arguments as JSON text>"}
// The arguments travel as a string so that the envelope never nests: it is
// parsed whole, the key is found, and the page's own JSON is bounded and
// parsed separately, its faults kept for the gate to answer only an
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

// nullopt-like failure: the text is not an envelope of our sender's (not a
// flat object of four strings). No page can post such a text, so it gets no
// answer beyond WebKit's own rejection.
struct NotAnEnvelope {};

support::expected<DecodedMessage, NotAnEnvelope> decode_message(std::string_view raw);

}  // namespace bridge
