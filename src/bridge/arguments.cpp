/*
 * Checks the text against the size and depth limits before parsing, and reports each failure as an
 * ArgumentsFault value instead of an exception.
 */
#include "bridge/arguments.hpp"

#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "bridge/json_bounds.hpp"
#include "bridge/limits.hpp"
#include "support/expected.hpp"

namespace bridge {

support::expected<nlohmann::json, ArgumentsFault> decode_arguments(std::string_view text) {
  if (auto broken =
          check_json_bounds(text, limits::max_argument_depth, limits::max_argument_bytes)) {
    return support::unexpected(*broken == BoundBroken::too_large ? ArgumentsFault::too_large
                                                                 : ArgumentsFault::too_deep);
  }
  nlohmann::json value = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  // With exceptions off, a syntax error comes back as a discarded value. The text "null" is valid
  // JSON and passes.
  if (value.is_discarded()) return support::unexpected(ArgumentsFault::not_json);
  return value;
}

}  // namespace bridge
