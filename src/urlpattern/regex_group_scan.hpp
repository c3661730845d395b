// The capture groups of an ECMAScript pattern, counted and named before the
// pattern is translated: a back reference ("\2", "\k<name>") may point to a
// group that comes later in the text.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace urlpattern::ecma_regex {

struct CaptureGroups {
  std::size_t count = 0;
  // Each group name (UTF-8) with the number of its group, from 1.
  std::map<std::string, std::size_t> numbers_by_name;
};

// The groups of `text`, or nothing when a group name is empty, unterminated,
// not an identifier or given twice.
std::optional<CaptureGroups> scan_capture_groups(const std::vector<char32_t>& text);

}  // namespace urlpattern::ecma_regex
