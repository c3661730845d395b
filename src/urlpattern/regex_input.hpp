// The ECMAScript pattern being read by the regular expression translator:
// its code points, the read position and the first error. The group scan,
// the escapes and the class sets each read from the same input.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "support/utf8.hpp"
#include "urlpattern/messages.hpp"

namespace urlpattern::ecma_regex {

// Groups and classes nest at most this deep; the reader recurses on them and
// must not exhaust the stack on hostile input.
inline constexpr int max_depth = 64;

struct RegexInput {
  explicit RegexInput(std::string_view source) : text(support::utf8::decode(source).code_points) {}

  std::vector<char32_t> text;
  std::size_t pos = 0;
  // Empty until something fails; then a reason from messages.hpp.
  std::string error;

  char32_t at(std::size_t i) const { return i < text.size() ? text[i] : 0; }
  bool eof() const { return pos >= text.size(); }
  char32_t peek(std::size_t ahead = 0) const { return at(pos + ahead); }

  // Each records its reason and returns false, for `return in.invalid();`.
  bool invalid() { return fail(messages::invalid_regex); }
  bool unsupported() { return fail(messages::unsupported_regex); }
  bool too_deep() { return fail(messages::regex_too_deep); }

 private:
  bool fail(std::string_view reason) {
    error = reason;
    return false;
  }
};

}  // namespace urlpattern::ecma_regex
