// Reading typed values out of a page's JSON arguments, with the reader's
// own descriptions of what was found when the type is wrong.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>
#include <nlohmann/json_fwd.hpp>

#include "support/expected.hpp"

namespace bridge::json {

using Json = nlohmann::json;

// Why a value could not be read: the explanation after "invalid args ...: ".
template <class T>
using Read = support::expected<T, std::string>;

// "string \"abc\"", "integer `5`", "floating point `1.5`", "boolean `true`",
// "null", "map", "sequence" — how the reader names a value it did not expect.
std::string describe(const Json& value);

Read<std::string> read_string(const Json& value);
Read<bool> read_bool(const Json& value);
Read<std::int32_t> read_i32(const Json& value);
Read<std::int64_t> read_i64(const Json& value);
Read<std::uint32_t> read_u32(const Json& value);
Read<std::vector<std::string>> read_string_list(const Json& value);

// The callback channel named by a "__CHANNEL__:<number>" text.
Read<std::uint32_t> read_channel(const Json& value);

// An argument of a command: missing -> "command C missing required key K",
// wrong type -> the reader's explanation; both wrapped as "invalid args".
template <class T, class Reader>
support::expected<T, std::string> argument(const Json& arguments, std::string_view key,
                                           std::string_view command, Reader reader);

}  // namespace bridge::json

#include "bridge/json_reader_impl.hpp"  // IWYU pragma: export
