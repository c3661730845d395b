/*
 * Checks the type of a JSON value and converts it without coercion, giving either the value or an
 * explanation text. The integer readers share one template that checks the range before narrowing,
 * and the list reader runs read_string() on its items. Type mismatches go through describe(),
 * which names what was found, while out-of-range integers and bad channels get texts of their own.
 * The argument() template takes such a reader and wraps its explanation with the key and the
 * command.
 */
#include "bridge/json_reader.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "bridge/messages.hpp"
#include "support/expected.hpp"

namespace bridge::json {

std::string describe(const Json& value) {
  switch (value.type()) {
    case Json::value_t::string:
      // Dumping the text as a JSON value again adds the quotes and escapes, so a line break in it
      // shows as \n.
      return "string " + Json(value.get<std::string>()).dump();
    case Json::value_t::boolean:
      return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "integer `" + value.dump() + "`";
    case Json::value_t::number_float:
      return "floating point `" + value.dump() + "`";
    case Json::value_t::null:
      return "null";
    case Json::value_t::object:
      return "map";
    case Json::value_t::array:
      return "sequence";
    default:
      return "unit value";
  }
}

namespace {

template <class T>
Read<T> read_integer(const Json& value, std::string_view expected) {
  // The unsigned test comes first because is_number_integer() is true for unsigned values as well,
  // and one above the int64 maximum would not survive the signed read below.
  if (value.is_number_unsigned()) {
    auto n = value.get<std::uint64_t>();
    if (n <= static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return static_cast<T>(n);
    return support::unexpected("invalid value: integer `" + value.dump() + "`, expected " +
                               std::string(expected));
  }
  if (value.is_number_integer()) {
    auto n = value.get<std::int64_t>();
    // For i32, -5 passes: `n < 0` skips the upper check, where the cast would make it a huge
    // number. For u32 the minimum is 0, so -5 already fails the first test.
    if (n >= static_cast<std::int64_t>(std::numeric_limits<T>::min()) &&
        (n < 0 || static_cast<std::uint64_t>(n) <=
                      static_cast<std::uint64_t>(std::numeric_limits<T>::max()))) {
      return static_cast<T>(n);
    }
    return support::unexpected("invalid value: integer `" + value.dump() + "`, expected " +
                               std::string(expected));
  }
  return support::unexpected(messages::invalid_type(describe(value), expected));
}

}  // namespace

Read<std::string> read_string(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  return support::unexpected(messages::invalid_type(describe(value), "a string"));
}

Read<bool> read_bool(const Json& value) {
  if (value.is_boolean()) return value.get<bool>();
  return support::unexpected(messages::invalid_type(describe(value), "a boolean"));
}

Read<std::int32_t> read_i32(const Json& value) { return read_integer<std::int32_t>(value, "i32"); }
Read<std::int64_t> read_i64(const Json& value) { return read_integer<std::int64_t>(value, "i64"); }
Read<std::uint32_t> read_u32(const Json& value) {
  return read_integer<std::uint32_t>(value, "u32");
}

Read<std::vector<std::string>> read_string_list(const Json& value) {
  if (!value.is_array()) {
    return support::unexpected(messages::invalid_type(describe(value), "a sequence"));
  }
  std::vector<std::string> out;
  for (const auto& item : value) {
    auto text = read_string(item);
    // The first item that is not a string fails the whole list; the items read so far are dropped.
    if (!text) return support::unexpected(text.error());
    out.push_back(std::move(*text));
  }
  return out;
}

Read<std::uint32_t> read_channel(const Json& value) {
  // A value of another type is dumped only so that the refusal can quote it: the number 7 does not
  // name channel 7.
  const std::string text = value.is_string() ? value.get<std::string>() : value.dump();
  if (value.is_string() && text.starts_with(messages::channel_prefix)) {
    std::string_view digits(text);
    digits.remove_prefix(messages::channel_prefix.size());
    std::uint32_t id = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
    // from_chars stops at the first non-digit, so the end check refuses "__CHANNEL__:12x"; the
    // error check refuses 4294967296, one past the 32-bit range.
    if (error == std::errc{} && end == digits.data() + digits.size() && !digits.empty()) {
      return id;
    }
  }
  return support::unexpected(messages::invalid_channel(text));
}

}  // namespace bridge::json
