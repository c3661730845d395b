// Texts of the built-in services that pages read.
#pragma once

#include <string>
#include <string_view>

namespace shell::builtin::messages {

inline constexpr std::string_view no_window_queries =
    "window information is not available on this platform";
inline std::string window_not_found(std::string_view label) {
  return "window not found: " + std::string(label);
}
inline std::string webview_not_found(std::string_view label) {
  return "webview not found: " + std::string(label);
}

}  // namespace shell::builtin::messages
