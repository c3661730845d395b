// NotificationOptions: what a page asks `notify` to show, with every key
// the page may send. Most keys change nothing on this desktop; they are
// still checked, kept and echoed back in action events.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <nlohmann/json_fwd.hpp>

#include "bridge/json_reader.hpp"

namespace services::notification {

struct Attachment {
  std::string id;
  std::string url;
};

struct NotificationOptions {
  std::optional<std::int32_t> id;  // drawn at random by `notify` when absent
  std::optional<std::string> channel_id;
  std::optional<std::string> title;
  std::optional<std::string> body;
  // Checked for its shape, then kept as the page sent it: nothing is ever
  // scheduled, the notification is shown at once.
  std::optional<nlohmann::json> schedule;
  std::optional<std::string> large_body;
  std::optional<std::string> summary;
  std::optional<std::string> action_type_id;
  std::optional<std::string> group;
  bool group_summary = false;
  std::optional<std::string> sound;
  std::vector<std::string> inbox_lines;
  std::optional<std::string> icon;
  std::optional<std::string> large_icon;
  std::optional<std::string> icon_color;
  std::vector<Attachment> attachments;
  nlohmann::json extra = nlohmann::json::object();
  bool ongoing = false;
  bool auto_cancel = false;
  bool silent = false;
  std::optional<std::int64_t> when;
  bool uses_chronometer = false;
  bool chronometer_count_down = false;
};

// Reads the "options" argument; the error is the explanation that follows
// "invalid args `options` for command `notify`: ".
bridge::json::Read<NotificationOptions> read_options(const nlohmann::json& value);

// The schedule's shape alone: one of "at", "interval" or "every".
bridge::json::Read<nlohmann::json> read_schedule(const nlohmann::json& value);

// All 23 keys, absent ones in their absent form (null, false, [] or {}), as
// action events carry the notification back to the page.
nlohmann::json options_record(const NotificationOptions& options);

}  // namespace services::notification
