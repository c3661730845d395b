// The escapes of an ECMAScript pattern under the "v" flag, read after their
// backslash: those that stand for a set of code points and those that stand
// for one. Back references are the translator's own business.
#pragma once

#include <string>

#include "urlpattern/regex_input.hpp"

namespace urlpattern::ecma_regex {

// \d \D \s \S \w \W \p{..} \P{..}, in or out of a class, with `in.pos` at
// the letter: `set` gets the ICU set. False without an error when the
// escape is of another kind; false with `in.error` set when it is malformed.
bool read_class_escape(RegexInput& in, std::string& set);

// CharacterEscape of the grammar ("\n", "\x41", "\u{1F600}", "\cJ", "\/",
// "\." ...), plus the identity escapes allowed only inside a class when
// `in_class`. False with `in.error` set for anything else.
bool read_character_escape(RegexInput& in, char32_t& cp, bool in_class);

}  // namespace urlpattern::ecma_regex
