// One page command as the transport hands it to the bridge.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>
#include <nlohmann/json_fwd.hpp>

#include "bridge/arguments.hpp"

namespace bridge {

struct Call {
  std::string identifier;    // "plugin:app|version"
  nlohmann::json arguments;  // the page's named arguments (an object)
  // The calling page's address or serialised origin, as the transport
  // vouches for it; "null" or "" when it knows none.
  std::string page_address;
  // Labels of the calling window and web view, from the native side (never
  // taken from the page's own words).
  std::string window_label;
  std::string webview_label;
  std::string key;  // the bridge key the call presented
  // The page's name for the call ("<document token>:<number>"), when it gave
  // one; `resent` when the call comes again as a message because its
  // request failed (see shell/session/call_memory.hpp).
  std::string call_id;
  bool resent = false;
  // Set instead of `identifier` when the page's identifier is longer than
  // limits::max_identifier_bytes: the gate refuses it, once the key is
  // right, with messages::identifier_too_long().
  bool identifier_too_long = false;
  // Set instead of `arguments` when the page's text broke a bound or was
  // not JSON; the gate refuses an admitted call with an argument error.
  std::optional<ArgumentsFault> arguments_fault;
};

// Fills the arguments of `call` from the page's text (see arguments.hpp).
void set_arguments(Call& call, std::string_view text);

}  // namespace bridge
