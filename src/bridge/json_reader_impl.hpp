// Template part of json_reader.hpp, which is the header to include.
// IWYU pragma: private, include "bridge/json_reader.hpp"
#pragma once

#include <string>
#include <string_view>

// The declarations it defines; when json_reader.hpp includes this file at
// its end, the include below is skipped (#pragma once).
#include "bridge/json_reader.hpp"
#include "bridge/messages.hpp"
#include "support/expected.hpp"

namespace bridge::json {

template <class T, class Reader>
support::expected<T, std::string> argument(const Json& arguments, std::string_view key,
                                           std::string_view command, Reader reader) {
  const std::string name(key);
  if (!arguments.is_object() || !arguments.contains(name)) {
    return support::unexpected(
        messages::invalid_args(key, command, messages::missing_required_key(command, key)));
  }
  auto value = reader(arguments.at(name));
  if (!value) {
    return support::unexpected(messages::invalid_args(key, command, value.error()));
  }
  return T(std::move(*value));
}

}  // namespace bridge::json
