// URL Pattern Standard, "Parsing pattern strings" and the two conversions of
// a part list: to a regular expression and back to a normalised pattern
// string.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "urlpattern/pattern_error.hpp"

namespace urlpattern {

enum class PartType { fixed_text, regexp, segment_wildcard, full_wildcard };
enum class PartModifier { none, optional, zero_or_more, one_or_more };

struct Part {
  PartType type = PartType::fixed_text;
  std::string value;  // fixed text, or the regexp of a regexp part
  PartModifier modifier = PartModifier::none;
  std::string name;
  std::string prefix;
  std::string suffix;
};

using PartList = std::vector<Part>;

// The "options" struct: the segment delimiter for ":name" groups, the code
// point that is an automatic prefix of a group, and case folding.
struct PatternOptions {
  std::string delimiter;
  std::string prefix;
  bool ignore_case = false;
};

PatternOptions default_options();
PatternOptions hostname_options();
PatternOptions pathname_options();

// Validates and canonicalises the fixed text pieces of one component.
using EncodingCallback = std::function<Result<std::string>(std::string_view)>;

Result<PartList> parse_pattern_string(std::string_view input, const PatternOptions& options,
                                      const EncodingCallback& encode);

struct GeneratedRegex {
  std::string source;              // ECMAScript syntax, anchored with ^ and $
  std::vector<std::string> names;  // group names in capture order
};

GeneratedRegex generate_regular_expression(const PartList& parts, const PatternOptions& options);
std::string generate_pattern_string(const PartList& parts, const PatternOptions& options);

std::string escape_regexp_string(std::string_view input);
std::string escape_pattern_string(std::string_view input);

}  // namespace urlpattern
