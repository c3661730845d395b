#include "urlpattern/regex_group_scan.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "support/utf8.hpp"
#include "urlpattern/tokenizer.hpp"

namespace urlpattern::ecma_regex {

std::optional<CaptureGroups> scan_capture_groups(const std::vector<char32_t>& text) {
  const auto at = [&](std::size_t i) -> char32_t { return i < text.size() ? text[i] : 0; };
  CaptureGroups groups;
  int class_depth = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t c = text[i];
    if (c == U'\\') {
      ++i;
    } else if (c == U'[') {
      ++class_depth;
    } else if (c == U']' && class_depth > 0) {
      --class_depth;
    } else if (c == U'(' && class_depth == 0) {
      if (at(i + 1) != U'?') {
        ++groups.count;
      } else if (at(i + 2) == U'<' && at(i + 3) != U'=' && at(i + 3) != U'!') {
        ++groups.count;
        std::string name;
        std::size_t j = i + 3;
        for (; j < text.size() && text[j] != U'>'; ++j) {
          if (!is_valid_name_code_point(text[j], j == i + 3)) return std::nullopt;
          support::utf8::append(name, text[j]);
        }
        if (j >= text.size() || name.empty()) return std::nullopt;
        if (!groups.numbers_by_name.emplace(name, groups.count).second) return std::nullopt;
      }
    }
  }
  return groups;
}

}  // namespace urlpattern::ecma_regex
