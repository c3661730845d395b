// ECMAScript regular expressions, as compiled with the "v" flag (the flag the
// URL Pattern Standard uses), rewritten into ICU regular expression syntax.
//
// ICU is the engine (see regex.hpp for why). Its syntax looks like
// ECMAScript's but means different things in many corners, so the source is
// parsed by ECMAScript's grammar and re-emitted in ICU terms:
//   - literals are emitted as \x{...}, so ICU-only syntax (POSIX "[:alpha:]",
//     "\Q...\E", "#" comments) can never arise from text;
//   - \d \w \s \b keep their ASCII meaning (ICU's are Unicode-wide);
//   - "." excludes exactly ECMAScript's line terminators, "$" is the end of
//     input (ICU's "$" also matches before a final line break);
//   - named groups are renumbered: group values are read by position, and
//     ICU only allows ASCII group names;
//   - syntax ECMAScript rejects under "v" (lone "{", "\m", "(?R)", ICU's
//     "\H" or "(?>...)", ...) is rejected here, even where ICU would accept it.
// Out of reach with ICU, and reported as an error instead of matching
// differently: "\q{...}" string literals and the properties of strings
// ("\p{RGI_Emoji}") of the "v" flag, and lookbehinds of unbounded length
// (ICU needs a bounded lookbehind). Rejected although recent ECMAScript
// accepts it: one group name used in two alternatives.
// Accepted but not exactly ECMAScript:
//   - ICU accepts more spellings of property names ("\p{letter}");
//   - case-insensitive matching uses ICU's full case folding ("\u00df"
//     matches "ss"), ECMAScript uses simple folding;
//   - a capture nested inside a repetition that matched the empty string
//     keeps its value, where ECMAScript would reset it (see Translation).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "urlpattern/pattern_error.hpp"

namespace urlpattern {

struct Translation {
  std::string icu_source;
  // Capture groups (numbered from 1) repeated by a quantifier that allows
  // zero repetitions, such as "(x)?". ECMAScript never lets such a
  // repetition match the empty string, so these groups are never "" there
  // (they stay undefined); ICU does record "". The engine wrapper maps that
  // "" back to undefined. (A capture nested deeper inside such a repetition
  // is not corrected.)
  std::vector<std::size_t> repeated_optional_groups;
};

// `source` is the pattern text (UTF-8) between the slashes of a literal.
Result<Translation> translate_ecmascript_regex(std::string_view source);

}  // namespace urlpattern
