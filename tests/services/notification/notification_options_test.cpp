/*
 * Checks the two directions of the notification options: read_options turns JSON into typed
 * options or an exact explanation, and options_record turns the options back into a JSON record.
 * The tables of wrong values go through error_of, while accepted values are read and then compared
 * with their record. Together they fix which keys may be null, which ranges and schedule shapes
 * pass, and that the record has the same 23 keys whether or not the page sent them.
 */
#include "services/notification/notification_options.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using nlohmann::json;
using services::notification::options_record;
using services::notification::read_options;

// Gives a successful read a text of its own, so that an unexpectedly accepted value shows up as a
// plain string mismatch instead of an access to an error that isn't there.
std::string error_of(const json& options) {
  auto read = read_options(options);
  return read ? std::string("(read)") : read.error();
}

// The key is a field of the row rather than a map key because some options need several rows, such
// as `id` with a string and with a fraction.
struct TypeCase {
  const char* key;
  json value;
  const char* explanation;
};

TEST(NotificationOptions, EachKeyRefusesTheWrongTypeWithTheReadersExplanation) {
  // For lists the explanation concerns the offending element: ["a", 2] is reported as integer `2`,
  // not as a bad sequence. An attachment is checked field by field, so one without `url` is a
  // missing field while one with a numeric `id` is a type error.
  const TypeCase cases[] = {
      {"id", "7", "invalid type: string \"7\", expected i32"},
      {"id", 1.5, "invalid type: floating point `1.5`, expected i32"},
      {"channelId", 3, "invalid type: integer `3`, expected a string"},
      {"title", 5, "invalid type: integer `5`, expected a string"},
      {"body", true, "invalid type: boolean `true`, expected a string"},
      {"schedule", "tomorrow", "invalid type: string \"tomorrow\", expected a map"},
      {"largeBody", json::array(), "invalid type: sequence, expected a string"},
      {"summary", json::object(), "invalid type: map, expected a string"},
      {"actionTypeId", 1, "invalid type: integer `1`, expected a string"},
      {"group", false, "invalid type: boolean `false`, expected a string"},
      {"groupSummary", "yes", "invalid type: string \"yes\", expected a boolean"},
      {"sound", 0, "invalid type: integer `0`, expected a string"},
      {"inboxLines", "line", "invalid type: string \"line\", expected a sequence"},
      {"inboxLines", json::array({"a", 2}), "invalid type: integer `2`, expected a string"},
      {"icon", 1, "invalid type: integer `1`, expected a string"},
      {"largeIcon", 1, "invalid type: integer `1`, expected a string"},
      {"iconColor", 1, "invalid type: integer `1`, expected a string"},
      {"attachments", json::object(), "invalid type: map, expected a sequence"},
      {"attachments", json::array({{{"id", "a"}}}), "missing field `url`"},
      {"attachments", json::array({{{"id", 1}, {"url", "u"}}}),
       "invalid type: integer `1`, expected a string"},
      {"extra", json::array(), "invalid type: sequence, expected a map"},
      {"ongoing", 1, "invalid type: integer `1`, expected a boolean"},
      {"autoCancel", "false", "invalid type: string \"false\", expected a boolean"},
      {"silent", 0, "invalid type: integer `0`, expected a boolean"},
      {"when", "now", "invalid type: string \"now\", expected i64"},
      {"when", 2.5, "invalid type: floating point `2.5`, expected i64"},
      {"usesChronometer", json::array(), "invalid type: sequence, expected a boolean"},
      {"chronometerCountDown", "x", "invalid type: string \"x\", expected a boolean"},
  };
  for (const auto& c : cases) {
    // The doubled braces build an object with this one key, so no other option can be the source
    // of the explanation.
    EXPECT_EQ(error_of(json{{c.key, c.value}}), c.explanation) << c.key << " = " << c.value.dump();
  }
}

TEST(NotificationOptions, NullIsAbsentForTextsScheduleAndWhenButWrongElsewhere) {
  // These 13 keys and the 10 in the table below make up the 23 keys of the record. A key belongs
  // here when null and absence mean the same to the reader.
  for (const char* key :
       {"channelId", "title", "body", "schedule", "largeBody", "summary", "actionTypeId", "group",
        "sound", "icon", "largeIcon", "iconColor", "when"}) {
    auto read = read_options(json{{key, nullptr}});
    ASSERT_TRUE(read) << key << ": " << read.error();
    // An option sent as null is null in the record again, the same form it has when it was never
    // sent.
    EXPECT_EQ(options_record(*read)[key], nullptr) << key;
  }
  // These keys may be left out but not sent as null. `id` is the one to watch: without a value it
  // is null in the record, yet null is refused on the way in, so a record made from empty options
  // can't simply be read back.
  const std::pair<const char*, const char*> refused[] = {
      {"id", "i32"},
      {"groupSummary", "a boolean"},
      {"inboxLines", "a sequence"},
      {"attachments", "a sequence"},
      {"extra", "a map"},
      {"ongoing", "a boolean"},
      {"autoCancel", "a boolean"},
      {"silent", "a boolean"},
      {"usesChronometer", "a boolean"},
      {"chronometerCountDown", "a boolean"},
  };
  for (const auto& [key, expected] : refused) {
    EXPECT_EQ(error_of(json{{key, nullptr}}),
              std::string("invalid type: null, expected ") + expected)
        << key;
  }
}

TEST(NotificationOptions, IdMustFitASigned32BitInteger) {
  // The limits are -2^31 and 2^31 - 1, and both ends are accepted. One step beyond either end the
  // wording changes from "invalid type" to "invalid value", because the value is an integer but
  // out of range.
  EXPECT_EQ(read_options(json{{"id", 2147483647}})->id, 2147483647);
  EXPECT_EQ(read_options(json{{"id", -2147483648LL}})->id, -2147483648LL);
  EXPECT_EQ(error_of(json{{"id", 2147483648LL}}),
            "invalid value: integer `2147483648`, expected i32");
  EXPECT_EQ(error_of(json{{"id", -2147483649LL}}),
            "invalid value: integer `-2147483649`, expected i32");
  // An absent id stays empty in the options; no number stands in for it at this stage.
  EXPECT_FALSE(read_options(json::object())->id.has_value());
}

TEST(NotificationOptions, UnknownKeysAreIgnoredAndTheOptionsMustBeAMap) {
  // `Title` with a number would be refused if keys were matched without regard to case. It passes
  // as an unknown key, just as `vibrate` does, and leaves `title` untouched.
  auto read = read_options(json{{"title", "Hi"}, {"vibrate", json::array({1, 2})}, {"Title", 5}});
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->title, "Hi");
  // At the top level null is not taken as "no options": the caller has to send at least an empty
  // map.
  EXPECT_EQ(error_of(json("Hi")), "invalid type: string \"Hi\", expected a map");
  EXPECT_EQ(error_of(json(nullptr)), "invalid type: null, expected a map");
}

TEST(NotificationOptions, TheRecordCarriesAll23KeysWithAbsentOnesInTheirAbsentForm) {
  const json record = options_record(*read_options(json::object()));
  // The absent form follows the kind of option: false for booleans, an empty array for lists, an
  // empty object for `extra`, and null for the id, the texts, `schedule` and `when`. A new option
  // needs a row here and a new count below.
  const json expected = {
      {"id", nullptr},
      {"channelId", nullptr},
      {"title", nullptr},
      {"body", nullptr},
      {"schedule", nullptr},
      {"largeBody", nullptr},
      {"summary", nullptr},
      {"actionTypeId", nullptr},
      {"group", nullptr},
      {"groupSummary", false},
      {"sound", nullptr},
      {"inboxLines", json::array()},
      {"icon", nullptr},
      {"largeIcon", nullptr},
      {"iconColor", nullptr},
      {"attachments", json::array()},
      {"extra", json::object()},
      {"ongoing", false},
      {"autoCancel", false},
      {"silent", false},
      {"when", nullptr},
      {"usesChronometer", false},
      {"chronometerCountDown", false},
  };
  // The count is compared separately so that an added or dropped key is obvious before the long
  // comparison of the two records.
  EXPECT_EQ(record.size(), 23u);
  EXPECT_EQ(record, expected);
}

TEST(NotificationOptions, EveryPresentKeyComesBackAsSent) {
  // The values all differ from the absent forms in the test above, so an option lost on the way in
  // or out can't go unnoticed by matching its default. `extra` nests an array, an object and a
  // null to show that its content passes through unchanged.
  const json sent = {
      {"id", -5},
      {"channelId", "c"},
      {"title", "T"},
      {"body", "B"},
      {"schedule", {{"every", {{"interval", "twoWeeks"}, {"count", 3}}}}},
      {"largeBody", "LB"},
      {"summary", "S"},
      {"actionTypeId", "reply"},
      {"group", "g"},
      {"groupSummary", true},
      {"sound", "bell"},
      {"inboxLines", {"a", "b"}},
      {"icon", "i"},
      {"largeIcon", "li"},
      {"iconColor", "#fff"},
      {"attachments", {{{"id", "a1"}, {"url", "https://x/a.png"}}}},
      {"extra", {{"k", {1, {{"deep", nullptr}}}}}},
      {"ongoing", true},
      {"autoCancel", true},
      {"silent", true},
      {"when", 1700000000000LL},
      {"usesChronometer", true},
      {"chronometerCountDown", true},
  };
  // `when` exceeds 32 bits here, 1700000000000 against a limit of 2147483647, so it has to travel
  // as a 64-bit integer.
  auto read = read_options(sent);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(options_record(*read), sent);
}

TEST(NotificationOptions, ScheduleShapesAreCheckedAndKept) {
  // A schedule is a map whose single key picks the shape. The second date falls on a leap day and
  // has both a fraction of a second and an offset of hours and minutes. In the third, `weekday` is
  // null, which is allowed inside an interval.
  const json accepted[] = {
      {{"at", {{"date", "2026-12-16T05:00:00Z"}}}},
      {{"at",
        {{"date", "2024-02-29T23:59:59.125+05:30"},
         {"repeating", true},
         {"allowWhileIdle", false}}}},
      {{"interval",
        {{"interval", {{"hour", 9}, {"minute", 30}, {"weekday", nullptr}}},
         {"allowWhileIdle", true}}}},
      {{"every", {{"interval", "minute"}, {"count", 5}}}},
  };
  for (const auto& schedule : accepted) {
    auto read = read_options(json{{"schedule", schedule}});
    ASSERT_TRUE(read) << schedule.dump() << ": " << read.error();
    // The schedule is returned as it was sent, without defaults filled in: the first one has no
    // `repeating` and gains none, and the null `weekday` stays.
    EXPECT_EQ(options_record(*read)["schedule"], schedule);
  }
  // Two keys and no key get the same explanation, since both break the single key rule. Dates are
  // checked against the calendar as well as the format: 30 February is refused although it is well
  // formed, and a time without an offset is refused because it doesn't name one instant.
  const std::pair<json, const char*> refused[] = {
      {{{"at", {{"date", "2026-12-16T05:00:00Z"}}}, {"every", {{"interval", "day"}, {"count", 1}}}},
       "invalid value: map, expected map with a single key"},
      {json::object(), "invalid value: map, expected map with a single key"},
      {{{"daily", json::object()}},
       "unknown variant `daily`, expected one of `at`, `interval`, `every`"},
      {{{"at", json::object()}}, "missing field `date`"},
      {{{"at", {{"date", "2026-12-16T05:00:00"}}}},
       "invalid value: string \"2026-12-16T05:00:00\", expected an ISO 8601 date-time with offset"},
      {{{"at", {{"date", "2026-02-30T05:00:00Z"}}}},
       "invalid value: string \"2026-02-30T05:00:00Z\", expected an ISO 8601 date-time with "
       "offset"},
      {{{"at", {{"date", "2026-12-16T05:00:00Z"}, {"repeating", "no"}}}},
       "invalid type: string \"no\", expected a boolean"},
      {{{"interval", {{"interval", {{"hour", "9"}}}}}}, "invalid type: string \"9\", expected i32"},
      {{{"interval", json::object()}}, "missing field `interval`"},
      {{{"every", {{"interval", "fortnight"}, {"count", 1}}}},
       "unknown variant `fortnight`, expected one of `year`, `month`, `twoWeeks`, `week`, `day`, "
       "`hour`, `minute`, `second`"},
      {{{"every", {{"interval", "day"}}}}, "missing field `count`"},
      {{{"every", {{"interval", "day"}, {"count", -1}}}},
       "invalid value: integer `-1`, expected u32"},
  };
  for (const auto& [schedule, explanation] : refused) {
    EXPECT_EQ(error_of(json{{"schedule", schedule}}), explanation) << schedule.dump();
  }
}

}  // namespace
