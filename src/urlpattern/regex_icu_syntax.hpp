// How the translator spells things in ICU's regular expression syntax.
// Literals are always escaped (\x{...}) unless they are ASCII letters or
// digits, so no ICU-only syntax can arise from a pattern's text; the sets
// give ECMAScript's meaning where ICU's differs.
#pragma once

#include <string>
#include <string_view>

namespace urlpattern::ecma_regex {

inline constexpr std::string_view line_terminators = "\\x{a}\\x{d}\\x{2028}\\x{2029}";
// ECMAScript's WhiteSpace and LineTerminator: the space separators (Zs),
// tab, vertical tab, form feed, BOM and the four line terminators. Unlike
// Unicode's White_Space it leaves out U+0085.
inline constexpr std::string_view space_members =
    "\\x{9}-\\x{d}\\x{20}\\x{a0}\\x{1680}\\x{2000}-\\x{200a}\\x{2028}\\x{2029}\\x{202f}"
    "\\x{205f}\\x{3000}\\x{feff}";
// ECMAScript's \w and \W are ASCII only; ICU's are Unicode-wide.
inline constexpr std::string_view word_class = "[a-zA-Z0-9_]";
inline constexpr std::string_view not_word_class = "[^a-zA-Z0-9_]";
inline constexpr std::string_view every_code_point = "[\\x{0}-\\x{10ffff}]";
inline constexpr std::string_view no_code_point = "[^\\x{0}-\\x{10ffff}]";

// One code point as an ICU literal.
std::string icu_literal(char32_t cp);

}  // namespace urlpattern::ecma_regex
