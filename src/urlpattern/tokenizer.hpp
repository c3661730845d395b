// URL Pattern Standard, "Tokenizing": splits a pattern string into tokens.
// Token indexes are byte offsets into the UTF-8 input.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "urlpattern/pattern_error.hpp"

namespace urlpattern {

enum class TokenType {
  open,            // "{"
  close,           // "}"
  regexp,          // "(...)"; the value is the text between the parentheses
  name,            // ":name"; the value is the name without the colon
  char_,           // a code point with no pattern meaning
  escaped_char,    // "\x"; the value is the escaped code point
  other_modifier,  // "?" or "+"
  asterisk,        // "*"
  end,             // the end of the input
  invalid_char,    // only under the lenient policy
};

struct Token {
  TokenType type = TokenType::invalid_char;
  std::size_t index = 0;
  std::string value;
};

// "strict" fails on the first malformed piece; "lenient" turns it into an
// invalid-char token, which the constructor string parser needs because it
// only looks for component separators and must not reject a pattern early.
enum class TokenizePolicy { strict, lenient };

Result<std::vector<Token>> tokenize(std::string_view input, TokenizePolicy policy);

// Whether `cp` may appear in a group name: the ECMAScript IdentifierStart
// set for the first code point, IdentifierPart after it.
bool is_valid_name_code_point(char32_t cp, bool first);

}  // namespace urlpattern
