// Reading a page's JSON object into a record, key by key, the way every
// record of the notification service is read: unknown keys are ignored, the
// first wrongly typed key (in key order) explains the failure, and missing
// required keys are reported after that as "missing field `key`".
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/json_reader.hpp"
#include "bridge/messages.hpp"
#include "support/expected.hpp"

namespace services::notification {

using bridge::json::Json;
using bridge::json::Read;

inline constexpr std::string_view expected_map = "a map";

// Stores one key's value in the record; the explanation when it cannot.
template <class Record>
using StoreField = std::function<std::optional<std::string>(Record&, const Json&)>;

template <class Record>
struct Field {
  std::string_view key;
  StoreField<Record> store;
  bool required = false;
};

template <class Record>
Read<Record> read_record(const Json& value, std::span<const Field<Record>> fields) {
  if (!value.is_object()) {
    return support::unexpected(
        bridge::messages::invalid_type(bridge::json::describe(value), expected_map));
  }
  Record record{};
  std::vector<bool> seen(fields.size(), false);
  for (const auto& [key, item] : value.items()) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (fields[i].key != key) continue;
      seen[i] = true;
      if (auto error = fields[i].store(record, item)) return support::unexpected(*error);
    }
  }
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].required && !seen[i]) {
      return support::unexpected(bridge::messages::missing_field(fields[i].key));
    }
  }
  return record;
}

// Field makers. "Nullable" keys take JSON null as absent; every other key
// must hold its type, null included.

template <class Record, class T, class Reader>
StoreField<Record> value_field(T Record::*member, Reader reader) {
  return [member, reader](Record& record, const Json& item) -> std::optional<std::string> {
    auto value = reader(item);
    if (!value) return value.error();
    record.*member = std::move(*value);
    return std::nullopt;
  };
}

template <class Record, class T, class Reader>
StoreField<Record> nullable_field(std::optional<T> Record::*member, Reader reader) {
  return [member, reader](Record& record, const Json& item) -> std::optional<std::string> {
    if (item.is_null()) {
      record.*member = std::nullopt;
      return std::nullopt;
    }
    auto value = reader(item);
    if (!value) return value.error();
    record.*member = std::move(*value);
    return std::nullopt;
  };
}

// A list whose items are records of their own. Every item is checked; only
// the first `kept` are stored, for a list of which no more can ever be used.
template <class Item>
std::function<Read<std::vector<Item>>(const Json&)> list_of(
    std::function<Read<Item>(const Json&)> read_item,
    std::size_t kept = std::numeric_limits<std::size_t>::max()) {
  return [read_item, kept](const Json& value) -> Read<std::vector<Item>> {
    if (!value.is_array()) {
      return support::unexpected(
          bridge::messages::invalid_type(bridge::json::describe(value), "a sequence"));
    }
    std::vector<Item> items;
    items.reserve(std::min(value.size(), kept));
    for (const auto& element : value) {
      auto item = read_item(element);
      if (!item) return support::unexpected(item.error());
      if (items.size() < kept) items.push_back(std::move(*item));
    }
    return items;
  };
}

}  // namespace services::notification
