// One page command as the transport hands it to the bridge.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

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
};

}  // namespace bridge
