// UTF-8 helpers for the pattern code. The standard works on code points; we
// keep text in UTF-8 and index it by byte offsets of code point starts.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace urlpattern::utf8 {

// Text as code points plus the byte offset where each starts; offsets has one
// extra entry, the total size, so that [offsets[i], offsets[j]) is always a
// valid byte range.
struct Decoded {
  std::vector<char32_t> code_points;
  std::vector<std::size_t> offsets;
};

// Expects valid UTF-8 (see `to_valid`); a stray byte decodes as U+FFFD.
Decoded decode(std::string_view text);

// Replaces every ill-formed sequence by U+FFFD, as a page's string would be
// converted on its way into the API; everything downstream can then assume
// well-formed text.
std::string to_valid(std::string_view text);

void append(std::string& out, char32_t cp);

}  // namespace urlpattern::utf8
