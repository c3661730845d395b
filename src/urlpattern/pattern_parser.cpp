/*
 * Converts a pattern string to a list of parts, and that list to a regular expression or back to a
 * normalised pattern string. PatternParser walks the token list once, buffers plain text in
 * pending_, and flushes it as a single part before a group is added, so parts stay in source
 * order. Both generators read the same list and need the options it was parsed with, because
 * wildcard parts store no regexp text and are rebuilt from the delimiter.
 */
#include "urlpattern/pattern_parser.hpp"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/ascii.hpp"
#include "support/expected.hpp"
#include "support/utf8.hpp"
#include "urlpattern/messages.hpp"
#include "urlpattern/pattern_error.hpp"
#include "urlpattern/tokenizer.hpp"

namespace urlpattern {
namespace {

constexpr std::string_view kFullWildcard = ".*";

// The "+?" is lazy, so a segment takes as little as the rest of the pattern allows. The delimiter
// "/" gives "[^\/]+?"; an empty one gives "[^]+?", which in ECMAScript matches any character.
std::string segment_wildcard_regexp(const PatternOptions& options) {
  return "[^" + escape_regexp_string(options.delimiter) + "]+?";
}

std::string_view modifier_text(PartModifier m) {
  switch (m) {
    case PartModifier::zero_or_more:
      return "*";
    case PartModifier::optional:
      return "?";
    case PartModifier::one_or_more:
      return "+";
    case PartModifier::none:
      break;
  }
  return "";
}

char32_t first_code_point(std::string_view s) {
  return s.empty() ? 0 : support::utf8::next(s, 0).code_point;
}

// The pattern parser of the standard: groups of tokens become parts, runs of
// plain text are buffered and become one fixed-text part.
class PatternParser {
 public:
  PatternParser(const PatternOptions& options, const EncodingCallback& encode)
      : options_(options), encode_(encode), segment_wildcard_(segment_wildcard_regexp(options)) {}

  // May run once per parser, since index_, parts_ and the name counter are not reset. Each pass of
  // the loop consumes at least one token or returns, so it ends.
  Result<PartList> run(std::string_view input) {
    auto tokens = tokenize(input, TokenizePolicy::strict);
    if (!tokens) return support::unexpected(tokens.error());
    tokens_ = std::move(*tokens);
    while (index_ < tokens_.size()) {
      // <prefix char><name><regexp><modifier>, each piece optional.
      const Token* char_token = try_consume(TokenType::char_);
      const Token* name_token = try_consume(TokenType::name);
      const Token* regexp_token = try_consume_regexp_or_wildcard(name_token);
      if (name_token || regexp_token) {
        std::string prefix = char_token ? char_token->value : std::string();
        // Only the automatic prefix belongs to the group; any other character is ordinary text.
        // For a pathname "/:id" gives prefix "/", while "/a:id" gives fixed text "/a" and a group
        // without a prefix.
        if (!prefix.empty() && prefix != options_.prefix) {
          pending_ += prefix;
          prefix.clear();
        }
        if (!flush_pending()) return fail();
        const Token* modifier = try_consume_modifier();
        if (!add_part(prefix, name_token, regexp_token, "", modifier)) return fail();
        continue;
      }
      // A character taken at the top of the loop is already consumed, so it has to be used here or
      // it would be lost.
      const Token* fixed = char_token ? char_token : try_consume(TokenType::escaped_char);
      if (fixed) {
        pending_ += fixed->value;
        continue;
      }
      // {<prefix><name><regexp><suffix>}<modifier>
      if (try_consume(TokenType::open)) {
        // Inside braces the whole run of text is the prefix, not just one character. Nothing is
        // flushed yet, because add_part may still merge this text into the buffer.
        std::string prefix = consume_text();
        name_token = try_consume(TokenType::name);
        regexp_token = try_consume_regexp_or_wildcard(name_token);
        std::string suffix = consume_text();
        if (!try_consume(TokenType::close)) return fail(messages::unexpected_token);
        const Token* modifier = try_consume_modifier();
        if (!add_part(prefix, name_token, regexp_token, suffix, modifier)) return fail();
        continue;
      }
      if (!flush_pending()) return fail();
      // Only the end token is acceptable at this point; a stray closing brace or modifier lands
      // here as an error.
      if (!try_consume(TokenType::end)) return fail(messages::unexpected_token);
    }
    return std::move(parts_);
  }

 private:
  // Advances only on a match, and returns null otherwise. The pointer stays valid because tokens_
  // is not changed once run has filled it.
  const Token* try_consume(TokenType type) {
    if (index_ >= tokens_.size() || tokens_[index_].type != type) return nullptr;
    return &tokens_[index_++];
  }
  // An asterisk has its own token type because it can be a wildcard or a modifier; position
  // decides. In "**" the first is the wildcard and the second its modifier.
  const Token* try_consume_modifier() {
    const Token* t = try_consume(TokenType::other_modifier);
    return t ? t : try_consume(TokenType::asterisk);
  }
  const Token* try_consume_regexp_or_wildcard(const Token* name_token) {
    const Token* t = try_consume(TokenType::regexp);
    // After a name an asterisk is left for the modifier step, so ":id*" is a repeated segment and
    // not a full wildcard.
    if (!name_token && !t) t = try_consume(TokenType::asterisk);
    return t;
  }
  std::string consume_text() {
    std::string result;
    for (;;) {
      const Token* t = try_consume(TokenType::char_);
      if (!t) t = try_consume(TokenType::escaped_char);
      if (!t) break;
      result += t->value;
    }
    return result;
  }

  bool encode(std::string_view text, std::string& out) {
    auto encoded = encode_(text);
    if (!encoded) {
      // Kept for fail(), which reports error_ when called without a reason.
      error_ = encoded.error().reason;
      return false;
    }
    out = std::move(*encoded);
    return true;
  }

  // Text that canonicalises to nothing (the URL parser drops tabs and
  // newlines) adds no part. An empty fixed-text part matches nothing either
  // way, but it would vanish from the generated pattern string and glue its
  // neighbours together: "*\n*+" would come back as "**+", which does not
  // parse. Leaving it out keeps the pattern string faithful.
  bool flush_pending() {
    if (pending_.empty()) return true;
    Part part;
    // The callback sees the joined text in one piece: "a{b}c" is encoded once as "abc".
    if (!encode(pending_, part.value)) return false;
    pending_.clear();
    if (!part.value.empty()) parts_.push_back(std::move(part));
    return true;
  }

  bool add_part(const std::string& prefix, const Token* name_token, const Token* regexp_token,
                const std::string& suffix, const Token* modifier_token) {
    PartModifier modifier = PartModifier::none;
    if (modifier_token) {
      if (modifier_token->value == "?") modifier = PartModifier::optional;
      if (modifier_token->value == "*") modifier = PartModifier::zero_or_more;
      if (modifier_token->value == "+") modifier = PartModifier::one_or_more;
    }
    // "{foo}" with no group and no modifier is just more fixed text.
    if (!name_token && !regexp_token && modifier == PartModifier::none) {
      // Nothing is lost by ignoring the suffix: without a group between them, the first
      // consume_text call has already taken all the text in the braces.
      pending_ += prefix;
      return true;
    }
    if (!flush_pending()) return false;
    if (!name_token && !regexp_token) {
      // "{foo}?": fixed text that cannot merge with its neighbours.
      if (prefix.empty()) return true;
      Part part;
      part.modifier = modifier;
      if (!encode(prefix, part.value)) return false;
      if (!part.value.empty()) parts_.push_back(std::move(part));  // as in flush_pending
      return true;
    }
    // Go through the regexp text so that "(.*)" and "*", or "([^/]+?)" and
    // ":name", become the same kind of part.
    std::string regexp_value;
    if (!regexp_token) {
      regexp_value = segment_wildcard_;
    } else if (regexp_token->type == TokenType::asterisk) {
      regexp_value = kFullWildcard;
    } else {
      regexp_value = regexp_token->value;
    }
    PartType type = PartType::regexp;
    // The comparison is on exact text, against the escaped form built from the delimiter. The
    // value is cleared because the generators recreate it from the type.
    if (regexp_value == segment_wildcard_) {
      type = PartType::segment_wildcard;
      regexp_value.clear();
    } else if (regexp_value == kFullWildcard) {
      type = PartType::full_wildcard;
      regexp_value.clear();
    }
    std::string name;
    if (name_token) {
      name = name_token->value;
    } else {
      name = std::to_string(next_numeric_name_++);
    }
    if (std::any_of(parts_.begin(), parts_.end(), [&](const Part& p) { return p.name == name; })) {
      error_ = messages::duplicate_name;
      return false;
    }
    Part part;
    part.type = type;
    part.value = std::move(regexp_value);
    part.modifier = modifier;
    part.name = std::move(name);
    // Prefix and suffix are encoded separately, so the callback can receive a lone "/". The regexp
    // text is not encoded.
    if (!encode(prefix, part.prefix) || !encode(suffix, part.suffix)) return false;
    parts_.push_back(std::move(part));
    return true;
  }

  support::unexpected<PatternError> fail(std::string_view reason = {}) const {
    return support::unexpected(PatternError{reason.empty() ? error_ : std::string(reason)});
  }

  // Both are references, so the caller's objects must outlive the parser; parse_pattern_string
  // uses it up within one call.
  const PatternOptions& options_;
  const EncodingCallback& encode_;
  std::string segment_wildcard_;
  std::vector<Token> tokens_;
  PartList parts_;
  std::string pending_;
  std::size_t index_ = 0;
  std::size_t next_numeric_name_ = 0;
  std::string error_;
};

}  // namespace

PatternOptions default_options() { return {}; }
PatternOptions hostname_options() { return {".", "", false}; }
// The slash both ends a ":name" segment and is absorbed as a prefix, so in "/:id?" the modifier
// makes the slash optional along with the segment.
PatternOptions pathname_options() { return {"/", "/", false}; }

Result<PartList> parse_pattern_string(std::string_view input, const PatternOptions& options,
                                      const EncodingCallback& encode) {
  return PatternParser(options, encode).run(input);
}

GeneratedRegex generate_regular_expression(const PartList& parts, const PatternOptions& options) {
  GeneratedRegex out;
  std::string& r = out.source;
  r = "^";
  for (const Part& part : parts) {
    if (part.type == PartType::fixed_text) {
      if (part.modifier == PartModifier::none) {
        r += escape_regexp_string(part.value);
      } else {
        r += "(?:" + escape_regexp_string(part.value) + ")";
        r += modifier_text(part.modifier);
      }
      continue;
    }
    // Each part that is not fixed text opens exactly one capturing group here, and the other
    // groups added are "(?:", which keeps names in step with the captures.
    out.names.push_back(part.name);
    std::string value = part.value;
    if (part.type == PartType::segment_wildcard) value = segment_wildcard_regexp(options);
    if (part.type == PartType::full_wildcard) value = kFullWildcard;
    const bool repeating =
        part.modifier == PartModifier::zero_or_more || part.modifier == PartModifier::one_or_more;
    if (part.prefix.empty() && part.suffix.empty()) {
      if (!repeating) {
        r += "(" + value + ")";
        r += modifier_text(part.modifier);
      } else {
        // The repetition goes inside the capture so that it holds the whole repeated text and not
        // just the last round.
        r += "((?:" + value + ")";
        r += modifier_text(part.modifier);
        r += ")";
      }
      continue;
    }
    const std::string prefix = escape_regexp_string(part.prefix);
    const std::string suffix = escape_regexp_string(part.suffix);
    if (!repeating) {
      r.append("(?:").append(prefix).append("(").append(value).append(")").append(suffix).append(
          ")");
      r += modifier_text(part.modifier);
      continue;
    }
    // A repeated group with a prefix or suffix: the first repetition has no
    // prefix and the last no suffix; the ones between carry both.
    r.append("(?:").append(prefix).append("((?:").append(value).append(")(?:").append(suffix);
    // For the pathname "/:p+", writing V for the segment regexp, this yields
    // "(?:\/((?:V)(?:\/(?:V))*))", so "/a/b/c" captures "a/b/c".
    r.append(prefix).append("(?:").append(value).append("))*)").append(suffix).append(")");
    // The expression already demands one repetition, so "+" needs nothing more and "*" only has to
    // make the whole optional.
    if (part.modifier == PartModifier::zero_or_more) r += "?";
  }
  r += "$";
  return out;
}

// The output should parse back to the same parts, so braces and escapes are added wherever
// neighbouring text would otherwise be read differently.
std::string generate_pattern_string(const PartList& parts, const PatternOptions& options) {
  std::string result;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const Part& part = parts[i];
    const Part* previous = i > 0 ? &parts[i - 1] : nullptr;
    const Part* next = i + 1 < parts.size() ? &parts[i + 1] : nullptr;
    if (part.type == PartType::fixed_text) {
      if (part.modifier == PartModifier::none) {
        result += escape_pattern_string(part.value);
        continue;
      }
      result += "{" + escape_pattern_string(part.value) + "}";
      result += modifier_text(part.modifier);
      continue;
    }
    // A name starting with a digit was assigned by the parser. It is left out, since parsing again
    // numbers the groups in the same order.
    const bool custom_name = !part.name.empty() && !support::ascii::is_digit(part.name[0]);
    bool needs_grouping =
        !part.suffix.empty() || (!part.prefix.empty() && part.prefix != options.prefix);
    // A bare ":name" followed by text that could extend the name, or by a
    // numbered group, needs braces to keep the two apart.
    if (!needs_grouping && custom_name && part.type == PartType::segment_wildcard &&
        part.modifier == PartModifier::none && next && next->prefix.empty() &&
        next->suffix.empty()) {
      // A group "id" before the text "x" would read back as ":idx", so it is written "{:id}x".
      // Before a numbered group, "(...)" would be taken as the regexp of ":id".
      if (next->type == PartType::fixed_text) {
        needs_grouping =
            !next->value.empty() && is_valid_name_code_point(first_code_point(next->value), false);
      } else {
        needs_grouping = !next->name.empty() && support::ascii::is_digit(next->name[0]);
      }
    }
    // Without braces, text ending in the prefix code point would be read back
    // as this group's automatic prefix.
    if (!needs_grouping && part.prefix.empty() && previous &&
        previous->type == PartType::fixed_text && !previous->value.empty() &&
        !options.prefix.empty() && previous->value.back() == options.prefix[0]) {
      needs_grouping = true;
    }
    if (needs_grouping) result += "{";
    result += escape_pattern_string(part.prefix);
    if (custom_name) result += ":" + part.name;
    if (part.type == PartType::regexp) {
      result += "(" + part.value + ")";
    } else if (part.type == PartType::segment_wildcard && !custom_name) {
      result += "(" + segment_wildcard_regexp(options) + ")";
    } else if (part.type == PartType::full_wildcard) {
      // A bare "*" straight after an unmodified group would be read as that group's modifier, so
      // it becomes "(.*)", as in ":a(b)(.*)". A named wildcard also needs the long form, since
      // ":a*" means repetition.
      if (!custom_name &&
          (!previous || previous->type == PartType::fixed_text ||
           previous->modifier != PartModifier::none || needs_grouping || !part.prefix.empty())) {
        result += "*";
      } else {
        result += "(" + std::string(kFullWildcard) + ")";
      }
    }
    // A suffix "x" after ":id" is written "{:id\x}"; without the backslash the name would read as
    // "idx".
    if (part.type == PartType::segment_wildcard && custom_name && !part.suffix.empty() &&
        is_valid_name_code_point(first_code_point(part.suffix), false)) {
      result += "\\";
    }
    result += escape_pattern_string(part.suffix);
    if (needs_grouping) result += "}";
    // Placed after the closing brace so that it applies to prefix, group and suffix together.
    result += modifier_text(part.modifier);
  }
  return result;
}

std::string escape_regexp_string(std::string_view input) {
  std::string result;
  result.reserve(input.size());
  for (char c : input) {
    // Checking byte by byte is sound for UTF-8, as bytes of a multi-byte character never equal an
    // ASCII one. "a/b.c" becomes "a\/b\.c".
    if (std::string_view(".+*?^${}()[]|/\\").find(c) != std::string_view::npos) result += '\\';
    result += c;
  }
  return result;
}

std::string escape_pattern_string(std::string_view input) {
  std::string result;
  result.reserve(input.size());
  for (char c : input) {
    // Only characters with meaning in pattern syntax are escaped, so "/" and "." stay as they are.
    if (std::string_view("+*?:{}()\\").find(c) != std::string_view::npos) result += '\\';
    result += c;
  }
  return result;
}

}  // namespace urlpattern
