// A notification's schedule is never acted on here (every notification is
// shown at once), but a malformed one is still refused so that a page learns
// of its mistake the same way on every desktop.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/json_reader.hpp"
#include "bridge/messages.hpp"
#include "services/notification/messages.hpp"
#include "services/notification/notification_options.hpp"
#include "services/notification/record_reader.hpp"
#include "support/ascii.hpp"
#include "support/expected.hpp"

namespace services::notification {

namespace {

namespace json = bridge::json;

// Reads `count` digits at `pos` as a number; -1 when they are not all digits.
int digits_at(std::string_view text, std::size_t pos, std::size_t count) {
  // This length test lets callers ask for positions past the end of a short text and get -1
  // instead of reading out of range. Real results are never negative, so -1 cannot be mistaken for
  // one.
  if (pos + count > text.size()) return -1;
  int n = 0;
  for (std::size_t i = pos; i < pos + count; ++i) {
    if (!support::ascii::is_digit(text[i])) return -1;
    n = n * 10 + (text[i] - '0');
  }
  return n;
}

// Needs a month from 1 to 12, because it indexes the table with month - 1. For February, 1900
// gives 28 (divisible by 100 but not by 400) and 2000 gives 29.
int days_in_month(int year, int month) {
  static constexpr std::array<int, 12> days = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[static_cast<std::size_t>(month - 1)];
}

// YYYY-MM-DDTHH:MM[:SS[.fraction]] followed by Z or +HH:MM / -HH:MM: a
// date-time that names its offset, so it means one instant.
bool is_date_time_with_offset(std::string_view text) {
  const int year = digits_at(text, 0, 4);
  const int month = digits_at(text, 5, 2);
  const int day = digits_at(text, 8, 2);
  // The order of these tests matters. The month range is settled before days_in_month indexes its
  // table, and the length before text[4] and text[7] are read. Sixteen is the length of
  // "2024-05-01T09:30", so the fixed positions used below exist too.
  if (year < 0 || month < 1 || month > 12 || day < 1 || text.size() < 16 || text[4] != '-' ||
      text[7] != '-' || day > days_in_month(year, month)) {
    return false;
  }
  if (text[10] != 'T' && text[10] != 't' && text[10] != ' ') return false;
  const int hour = digits_at(text, 11, 2);
  const int minute = digits_at(text, 14, 2);
  if (hour < 0 || hour > 23 || text[13] != ':' || minute < 0 || minute > 59) return false;
  // From here pos marks the first unread character. In "2024-05-01T09:30:15.250+02:00" it goes
  // from 16 to 19 past the seconds, to 20 past the point and to 23 past the fraction, leaving
  // "+02:00".
  std::size_t pos = 16;
  if (pos < text.size() && text[pos] == ':') {
    const int second = digits_at(text, pos + 1, 2);
    // 60 is let through for leap seconds.
    if (second < 0 || second > 60) return false;
    pos += 3;
    if (pos < text.size() && text[pos] == '.') {
      const std::size_t start = ++pos;
      while (pos < text.size() && support::ascii::is_digit(text[pos])) ++pos;
      // A point needs at least one digit after it, so "09:30:15.Z" is refused.
      if (pos == start) return false;
    }
  }
  // pos is at most the text's size here, so substr cannot throw. A text without an offset leaves
  // an empty view, which fails the length test below.
  std::string_view offset = text.substr(pos);
  if (offset == "Z" || offset == "z") return true;
  if (offset.size() != 6 || (offset[0] != '+' && offset[0] != '-') || offset[3] != ':') {
    return false;
  }
  const int offset_hours = digits_at(offset, 1, 2);
  const int offset_minutes = digits_at(offset, 4, 2);
  // The lower bounds catch the -1 for non-digits. "+05:30" passes and "+24:00" does not.
  return offset_hours >= 0 && offset_hours <= 23 && offset_minutes >= 0 && offset_minutes <= 59;
}

// A value that is not a string keeps the error of read_string; only a string of the wrong form
// gets the date-time text.
json::Read<std::string> read_date_time(const Json& value) {
  auto text = json::read_string(value);
  if (!text) return text;
  if (!is_date_time_with_offset(*text)) {
    return support::unexpected(
        messages::invalid_value(json::describe(value), messages::expected_date_time));
  }
  return text;
}

// The match is exact and case-sensitive, so "Day" and "days" are refused. The names are also
// spelled out in messages::schedule_units, which has to change along with this array.
json::Read<std::string> read_unit(const Json& value) {
  static constexpr std::array<std::string_view, 8> units = {"year", "month", "twoWeeks", "week",
                                                            "day",  "hour",  "minute",   "second"};
  auto text = json::read_string(value);
  if (!text) return text;
  for (auto unit : units) {
    if (*text == unit) return text;
  }
  return support::unexpected(messages::unknown_variant(*text, messages::schedule_units));
}

// The records below exist only to check shapes; their values are dropped.

struct At {
  std::string date;
  bool repeating = false;
  bool allow_while_idle = false;
};

struct Calendar {
  std::optional<std::int32_t> year, month, day, weekday, hour, minute, second;
};

struct Interval {
  Calendar interval;
  bool allow_while_idle = false;
};

struct Every {
  std::string interval;
  std::uint32_t count = 0;
  bool allow_while_idle = false;
};

// Every part may be absent or null, so {} passes. Types alone are checked, not calendar ranges:
// {"hour": 30} is accepted.
json::Read<Calendar> read_calendar(const Json& value) {
  static const std::array<Field<Calendar>, 7> fields = {{
      {"year", nullable_field(&Calendar::year, json::read_i32)},
      {"month", nullable_field(&Calendar::month, json::read_i32)},
      {"day", nullable_field(&Calendar::day, json::read_i32)},
      {"weekday", nullable_field(&Calendar::weekday, json::read_i32)},
      {"hour", nullable_field(&Calendar::hour, json::read_i32)},
      {"minute", nullable_field(&Calendar::minute, json::read_i32)},
      {"second", nullable_field(&Calendar::second, json::read_i32)},
  }};
  return read_record<Calendar>(value, fields);
}

// Only the date is required. The flags may be left out but not null, since value_field hands null
// to the bool reader.
json::Read<At> read_at(const Json& value) {
  static const std::array<Field<At>, 3> fields = {{
      {"date", value_field(&At::date, read_date_time), true},
      {"repeating", value_field(&At::repeating, json::read_bool)},
      {"allowWhileIdle", value_field(&At::allow_while_idle, json::read_bool)},
  }};
  return read_record<At>(value, fields);
}

// The word "interval" occurs at two levels: as the schedule's kind and as the required key inside
// it, as in {"interval": {"interval": {"hour": 9}}}.
json::Read<Interval> read_interval(const Json& value) {
  static const std::array<Field<Interval>, 2> fields = {{
      {"interval", value_field(&Interval::interval, read_calendar), true},
      {"allowWhileIdle", value_field(&Interval::allow_while_idle, json::read_bool)},
  }};
  return read_record<Interval>(value, fields);
}

// Unit and count must both be present, as in {"every": {"interval": "day", "count": 2}}; the
// default count of 0 never stands in for a missing one.
json::Read<Every> read_every(const Json& value) {
  static const std::array<Field<Every>, 3> fields = {{
      {"interval", value_field(&Every::interval, read_unit), true},
      {"count", value_field(&Every::count, json::read_u32), true},
      {"allowWhileIdle", value_field(&Every::allow_while_idle, json::read_bool)},
  }};
  return read_record<Every>(value, fields);
}

// Reduces results of different record types to one error type, so that read_schedule can keep the
// outcome of every branch in a single variable.
template <class T>
std::optional<std::string> error_of(const json::Read<T>& read) {
  if (read) return std::nullopt;
  return read.error();
}

}  // namespace

json::Read<Json> read_schedule(const Json& value) {
  if (!value.is_object()) {
    return support::unexpected(bridge::messages::invalid_type(json::describe(value), expected_map));
  }
  // Refuses {} as well as two kinds at once, and so guarantees that begin() below points at an
  // entry.
  if (value.size() != 1) return support::unexpected(std::string(messages::schedule_not_single));
  const auto entry = value.begin();
  const std::string& kind = entry.key();
  const Json& body = entry.value();
  std::optional<std::string> error;
  if (kind == "at") {
    error = error_of(read_at(body));
  } else if (kind == "interval") {
    error = error_of(read_interval(body));
  } else if (kind == "every") {
    error = error_of(read_every(body));
  } else {
    error = messages::unknown_variant(kind, messages::schedule_kinds);
  }
  if (error) return support::unexpected(*error);
  // Returns the page's own JSON rather than a rebuilt record, so unknown keys that read_record
  // ignored are still in it.
  return value;
}

}  // namespace services::notification
