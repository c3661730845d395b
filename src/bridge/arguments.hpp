// Turning the page's arguments text into the JSON value a command reads,
// within the bounds of limits.hpp. Both transports hand their text here.
#pragma once

#include <string_view>

#include <nlohmann/json.hpp>
#include <nlohmann/json_fwd.hpp>

#include "support/expected.hpp"

namespace bridge {

// Why a call's arguments could not be read. The call is refused with an
// argument error for it, but only once the gate has admitted the caller: a
// caller without the key learns nothing, not even that its text was bad.
enum class ArgumentsFault { not_json, too_large, too_deep };

// Bounds first (a linear scan), then nlohmann's parser, which keeps its own
// nesting on the heap. An empty text (arguments that serialise to nothing
// in the page) is not JSON.
support::expected<nlohmann::json, ArgumentsFault> decode_arguments(std::string_view text);

}  // namespace bridge
