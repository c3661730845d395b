// Glob patterns for window and web-view labels: "*" any run of characters,
// "?" one character, "[...]" a set ("[!...]" or "[^...]" negated, ranges with
// "-"), "\" escapes the next character. A pattern matches the whole label.
//
// PUBLIC CONTRACT.
#pragma once

#include <string_view>

namespace glob {

bool matches(std::string_view pattern, std::string_view text);

}  // namespace glob
