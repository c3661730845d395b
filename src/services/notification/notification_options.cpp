/*
 * Turns a page's JSON options into a record and the record back into JSON. On the way in, a table
 * pairs each key with a member and a reader, and read_record walks the object against it, so the
 * caller gets a whole record or an explanation. On the way out the same 23 keys are written, with
 * null for an empty optional. The two key lists are kept by hand, so a new option needs a row in
 * both.
 */
#include "services/notification/notification_options.hpp"

#include <array>
#include <optional>
#include <utility>

#include "bridge/json_reader.hpp"
#include "bridge/messages.hpp"
#include "services/notification/record_reader.hpp"
#include "support/expected.hpp"

namespace services::notification {

namespace {

namespace json = bridge::json;
using Options = NotificationOptions;

// Both keys are required, so {"id": "a"} fails as missing "url". One bad attachment fails the
// whole list, since list_of stops at the first error.
json::Read<Attachment> read_attachment(const Json& value) {
  static const std::array<Field<Attachment>, 2> fields = {{
      {"id", value_field(&Attachment::id, json::read_string), true},
      {"url", value_field(&Attachment::url, json::read_string), true},
  }};
  return read_record<Attachment>(value, fields);
}

// Checks only the outermost type. Whatever is nested inside the object passes through unchanged.
json::Read<Json> read_extra(const Json& value) {
  if (!value.is_object()) {
    return support::unexpected(bridge::messages::invalid_type(json::describe(value), expected_map));
  }
  return value;
}

template <class T>
Json or_null(const std::optional<T>& value) {
  // The parentheses matter for the schedule, whose T is already Json: brace initialization could
  // wrap the value in a one-element array.
  return value ? Json(*value) : Json(nullptr);
}

}  // namespace

json::Read<NotificationOptions> read_options(const Json& value) {
  // Null stands for "absent" with the texts, the schedule and "when"; with
  // the id, the flags, the lists and "extra" it is a wrong type.
  static const std::array<Field<Options>, 23> fields = {{
      {"id", value_field(&Options::id, json::read_i32)},
      {"channelId", nullable_field(&Options::channel_id, json::read_string)},
      {"title", nullable_field(&Options::title, json::read_string)},
      {"body", nullable_field(&Options::body, json::read_string)},
      {"schedule", nullable_field(&Options::schedule, read_schedule)},
      {"largeBody", nullable_field(&Options::large_body, json::read_string)},
      {"summary", nullable_field(&Options::summary, json::read_string)},
      {"actionTypeId", nullable_field(&Options::action_type_id, json::read_string)},
      {"group", nullable_field(&Options::group, json::read_string)},
      {"groupSummary", value_field(&Options::group_summary, json::read_bool)},
      {"sound", nullable_field(&Options::sound, json::read_string)},
      {"inboxLines", value_field(&Options::inbox_lines, json::read_string_list)},
      {"icon", nullable_field(&Options::icon, json::read_string)},
      {"largeIcon", nullable_field(&Options::large_icon, json::read_string)},
      {"iconColor", nullable_field(&Options::icon_color, json::read_string)},
      {"attachments", value_field(&Options::attachments, list_of<Attachment>(read_attachment))},
      {"extra", value_field(&Options::extra, read_extra)},
      {"ongoing", value_field(&Options::ongoing, json::read_bool)},
      {"autoCancel", value_field(&Options::auto_cancel, json::read_bool)},
      {"silent", value_field(&Options::silent, json::read_bool)},
      {"when", nullable_field(&Options::when, json::read_i64)},
      {"usesChronometer", value_field(&Options::uses_chronometer, json::read_bool)},
      {"chronometerCountDown", value_field(&Options::chronometer_count_down, json::read_bool)},
  }};
  // No row is marked required, so {} yields the member defaults. The array size must match the
  // number of rows: a surplus row does not compile, but a missing one leaves a blank Field whose
  // store function is empty.
  return read_record<Options>(value, fields);
}

Json options_record(const NotificationOptions& options) {
  // Made an array explicitly, because a default Json is null and an empty list has to come out as
  // [].
  Json attachments = Json::array();
  for (const auto& attachment : options.attachments) {
    // Both inner pairs begin with a string, so the library builds an object from the braces rather
    // than a nested array.
    attachments.push_back({{"id", attachment.id}, {"url", attachment.url}});
  }
  return Json{
      {"id", or_null(options.id)},
      {"channelId", or_null(options.channel_id)},
      {"title", or_null(options.title)},
      {"body", or_null(options.body)},
      {"schedule", or_null(options.schedule)},
      {"largeBody", or_null(options.large_body)},
      {"summary", or_null(options.summary)},
      {"actionTypeId", or_null(options.action_type_id)},
      {"group", or_null(options.group)},
      {"groupSummary", options.group_summary},
      {"sound", or_null(options.sound)},
      {"inboxLines", options.inbox_lines},
      {"icon", or_null(options.icon)},
      {"largeIcon", or_null(options.large_icon)},
      {"iconColor", or_null(options.icon_color)},
      {"attachments", std::move(attachments)},
      {"extra", options.extra},
      {"ongoing", options.ongoing},
      {"autoCancel", options.auto_cancel},
      {"silent", options.silent},
      {"when", or_null(options.when)},
      {"usesChronometer", options.uses_chronometer},
      {"chronometerCountDown", options.chronometer_count_down},
  };
}

}  // namespace services::notification
