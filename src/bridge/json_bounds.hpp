// A linear, non-recursive look at a JSON text before anything parses it:
// how deep its arrays and objects nest and how long it is.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace bridge {

enum class BoundBroken { too_large, too_deep };

// Which bound `text` breaks, or nullopt when it keeps both. Brackets inside
// strings do not count; the text need not be valid JSON (the parser judges
// that later), so an unterminated string simply ends the scan.
std::optional<BoundBroken> check_json_bounds(std::string_view text, std::size_t max_depth,
                                             std::size_t max_bytes);

}  // namespace bridge
