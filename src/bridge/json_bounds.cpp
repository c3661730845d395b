/*
 * Scans the bytes once with a depth counter and two string flags, so its memory use stays constant
 * however deep the text nests.
 */
#include "bridge/json_bounds.hpp"

#include <cstddef>
#include <optional>
#include <string_view>

namespace bridge {

std::optional<BoundBroken> check_json_bounds(std::string_view text, std::size_t max_depth,
                                             std::size_t max_bytes) {
  if (text.size() > max_bytes) return BoundBroken::too_large;
  std::size_t depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (const char c : text) {
    if (in_string) {
      // An escaped quote must not end the string, or brackets after it would count towards the
      // depth.
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    switch (c) {
      case '"':
        in_string = true;
        break;
      case '[':
      case '{':
        // With max_depth 1, {"a":1} passes and {"a":[1]} stops at its "[".
        if (++depth > max_depth) return BoundBroken::too_deep;
        break;
      case ']':
      case '}':
        // An unbalanced closer makes the text invalid; the parser says so.
        if (depth > 0) --depth;
        break;
      default:
        break;
    }
  }
  return std::nullopt;
}

}  // namespace bridge
