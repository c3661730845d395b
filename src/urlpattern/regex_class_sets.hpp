// Character classes under the "v" flag: unions of code points, ranges,
// escapes and nested classes, or one chain of "&&" (intersection) or "--"
// (subtraction), written out as ICU sets.
#pragma once

#include <string>

#include "urlpattern/regex_input.hpp"

namespace urlpattern::ecma_regex {

// Reads the class that starts at `in.pos` (its "["), `depth` classes and
// groups deep; `set` gets the ICU set. False with `in.error` set when the
// class is malformed, too deep or uses what ICU cannot match ("\q{...}").
bool read_class_set(RegexInput& in, int depth, std::string& set);

}  // namespace urlpattern::ecma_regex
