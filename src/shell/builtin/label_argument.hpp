// The window or web view a query is about: the "label" argument when the page
// names one, else the caller's own label.
#pragma once

#include <string>

#include "bridge/json_reader.hpp"
#include "shell/session/invocation.hpp"
#include "support/expected.hpp"

namespace shell::builtin {

inline support::expected<std::string, std::string> label_argument(const Invocation& call,
                                                                  std::string caller_label) {
  if (!call.arguments.is_object() || !call.arguments.contains("label")) return caller_label;
  return bridge::json::argument<std::string>(call.arguments, "label", call.command,
                                             &bridge::json::read_string);
}

}  // namespace shell::builtin
