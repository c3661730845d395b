/*
 * Splits a pattern string into tokens in one pass from left to right. Each turn of the main loop
 * reads the code point at index_, where the current token starts, and either emits a one-character
 * token or hands over to the name or group scanner. Emitting a token is what moves index_ forward,
 * so each branch has to emit one or fail. Malformed input meets the policy in a single place,
 * which either stops the run or emits an invalid token and lets the loop go on.
 */
#include "urlpattern/tokenizer.hpp"

#include <unicode/uchar.h>
#include <unicode/umachine.h>
#include <unicode/urename.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/expected.hpp"
#include "support/utf8.hpp"
#include "urlpattern/messages.hpp"
#include "urlpattern/pattern_error.hpp"

namespace urlpattern {
namespace {

// The tokenizer state of the standard, over code point positions; tokens get
// the matching byte offsets and byte substrings.
class Tokenizer {
 public:
  // input_ is only a view, so the caller's text must outlive the run; token values are copied out
  // of it.
  Tokenizer(std::string_view input, TokenizePolicy policy)
      : input_(input), text_(support::utf8::decode(input)), policy_(policy) {}

  Result<std::vector<Token>> run() {
    const std::size_t length = text_.code_points.size();
    while (index_ < length) {
      seek_and_get_next(index_);
      if (cp_ == U'*') {
        add_default(TokenType::asterisk);
        continue;
      }
      if (cp_ == U'+' || cp_ == U'?') {
        add_default(TokenType::other_modifier);
        continue;
      }
      if (cp_ == U'\\') {
        // A backslash as the last code point has nothing to escape, and reading on would pass the
        // end of code_points.
        if (index_ == length - 1) {
          if (!error(next_, index_, messages::bad_escape)) return fail();
          continue;
        }
        const std::size_t escaped_index = next_;
        get_next();
        // The value leaves the backslash out, but the token's index still points at it: in "a\:b"
        // this token has index 1 and value ":", and scanning resumes at "b".
        add_with_length(TokenType::escaped_char, next_, escaped_index);
        continue;
      }
      if (cp_ == U'{') {
        add_default(TokenType::open);
        continue;
      }
      if (cp_ == U'}') {
        add_default(TokenType::close);
        continue;
      }
      if (cp_ == U':') {
        if (!name()) return fail();
        continue;
      }
      if (cp_ == U'(') {
        if (!regexp()) return fail();
        continue;
      }
      add_default(TokenType::char_);
    }
    add_with_length(TokenType::end, index_, index_);
    // Moves the tokens out, so a Tokenizer serves for one run only.
    return std::move(tokens_);
  }

 private:
  bool name() {
    std::size_t position = next_;
    const std::size_t start = position;
    while (position < text_.code_points.size()) {
      seek_and_get_next(position);
      if (!is_valid_name_code_point(cp_, position == start)) break;
      position = next_;
    }
    // No valid code point followed the colon. Under the lenient policy the colon alone becomes the
    // invalid token and scanning resumes right after it. For ":id/" start is 1 and position stops
    // at 3, which gives "id".
    if (position <= start) return error(start, index_, messages::bad_name);
    add_with_length(TokenType::name, position, start);
    return true;
  }

  // A regexp group runs to its balancing ")" and must be ASCII; nested "("
  // must open a non-capturing construct ("(?"), so that the group numbers of
  // the generated expression stay ours.
  bool regexp() {
    const std::size_t length = text_.code_points.size();
    std::size_t depth = 1;
    std::size_t position = next_;
    const std::size_t start = position;
    while (position < length) {
      seek_and_get_next(position);
      if (cp_ > 0x7F) return error(start, index_, messages::bad_regexp_group);
      if (position == start && cp_ == U'?') return error(start, index_, messages::bad_regexp_group);
      if (cp_ == U'\\') {
        if (position == length - 1) return error(start, index_, messages::bad_regexp_group);
        get_next();
        if (cp_ > 0x7F) return error(start, index_, messages::bad_regexp_group);
        // Steps over the escaped code point as well, so that "\(" and "\)" leave depth alone.
        position = next_;
        continue;
      }
      if (cp_ == U')') {
        --depth;
        if (depth == 0) {
          position = next_;
          break;
        }
      } else if (cp_ == U'(') {
        ++depth;
        if (position == length - 1) return error(start, index_, messages::bad_regexp_group);
        const std::size_t temporary = next_;
        get_next();
        if (cp_ != U'?') return error(start, index_, messages::bad_regexp_group);
        // The look at the code point after "(" was only a peek; going back lets the next turn read
        // the "?" as ordinary group text.
        next_ = temporary;
      }
      position = next_;
    }
    if (depth != 0) return error(start, index_, messages::bad_regexp_group);
    // position is already past the closing ")", hence the extra 1. For "(\d+)" start is 1 and
    // position 5, so the length is 3; "()" gives 0 and is refused.
    const std::size_t regexp_length = position - start - 1;
    if (regexp_length == 0) return error(start, index_, messages::bad_regexp_group);
    add(TokenType::regexp, position, start, regexp_length);
    return true;
  }

  // Has no bounds check: callers make sure that next_ is below the number of code points.
  void get_next() { cp_ = text_.code_points[next_++]; }
  void seek_and_get_next(std::size_t index) {
    next_ = index;
    get_next();
  }

  void add(TokenType type, std::size_t next_position, std::size_t value_position,
           std::size_t value_length) {
    const std::size_t from = text_.offsets[value_position];
    // The end token reads the offset at index length, so offsets needs one entry more than
    // code_points.
    const std::size_t to = text_.offsets[value_position + value_length];
    tokens_.push_back(
        Token{type, text_.offsets[index_], std::string(input_.substr(from, to - from))});
    // Must come after the push, which still needs the old index_ as the token's start.
    index_ = next_position;
  }
  void add_with_length(TokenType type, std::size_t next_position, std::size_t value_position) {
    add(type, next_position, value_position, next_position - value_position);
  }
  void add_default(TokenType type) { add_with_length(type, next_, index_); }

  // Returns false when the policy is strict (the caller then fails).
  bool error(std::size_t next_position, std::size_t value_position, std::string_view reason) {
    if (policy_ == TokenizePolicy::strict) {
      error_ = reason;
      return false;
    }
    add_with_length(TokenType::invalid_char, next_position, value_position);
    return true;
  }
  support::unexpected<PatternError> fail() const {
    return support::unexpected(PatternError{error_});
  }

  std::string_view input_;
  support::utf8::Decoded text_;
  TokenizePolicy policy_;
  std::vector<Token> tokens_;
  std::size_t index_ = 0;
  std::size_t next_ = 0;
  char32_t cp_ = 0;
  std::string error_;
};

}  // namespace

Result<std::vector<Token>> tokenize(std::string_view input, TokenizePolicy policy) {
  return Tokenizer(input, policy).run();
}

bool is_valid_name_code_point(char32_t cp, bool first) {
  const auto c = static_cast<UChar32>(cp);
  if (cp == U'$' || cp == U'_') return true;
  if (first) return u_hasBinaryProperty(c, UCHAR_ID_START) != 0;
  // Digits and the two joiners are accepted only after the first code point, so ":a1" is a name
  // while ":1" is not.
  return cp == 0x200C || cp == 0x200D || u_hasBinaryProperty(c, UCHAR_ID_CONTINUE) != 0;
}

}  // namespace urlpattern
