/*
 * Stores either the decoded arguments or their fault in a call and resets the other, so a reused
 * call keeps nothing stale.
 */
#include "bridge/call.hpp"

#include <string_view>
#include <utility>

#include "bridge/arguments.hpp"

namespace bridge {

void set_arguments(Call& call, std::string_view text) {
  auto decoded = decode_arguments(text);
  if (decoded) {
    call.arguments = std::move(*decoded);
    call.arguments_fault.reset();
  } else {
    call.arguments = nlohmann::json();
    call.arguments_fault = decoded.error();
  }
}

}  // namespace bridge
