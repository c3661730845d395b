// The step between the web view's address text and the navigation handler.
#pragma once

#include "shell/initiator.hpp"
#include "shell/window_spec.hpp"
#include "url/url.hpp"

namespace shell {

// True lets a navigation to `address_text` proceed. Fails closed: a text our
// parser cannot read is refused without asking `handler`, so that nothing is
// let through, or opened outside, on the strength of the web view's parser
// reading it differently from ours. Without a handler, whatever parses goes.
inline bool admit_navigation(const char* address_text, const NavigationHandler& handler,
                             Initiator initiator) {
  if (address_text == nullptr) return false;
  const auto address = url::Url::parse(address_text);
  if (!address) return false;
  return !handler || handler(*address, initiator);
}

}  // namespace shell
