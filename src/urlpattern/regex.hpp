// The regular expression engine behind the pattern components.
//
// Why ICU: the standard compiles each component as an ECMAScript regular
// expression with the "v" flag, so the engine must work on code points, know
// Unicode properties (\p{...}), set operations in classes ("&&", "--"),
// lookarounds and case-insensitive Unicode matching. Debian offers
// std::regex (no Unicode properties, no code point semantics, no set
// operations, recursive matching that overflows the stack on long inputs),
// PCRE2 (close, but another dependency with its own ECMAScript gaps) and
// ICU, which the URL library already links for IDNA. ICU's engine is
// code point based, has \p, nested classes with "&&"/"--", lookarounds,
// a match time limit and a bounded backtracking stack. regex_translator.hpp
// bridges the syntax and lists what stays out of reach.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "urlpattern/pattern_error.hpp"

namespace urlpattern {

class Regex {
 public:
  // An empty expression that matches nothing; compile() gives real ones.
  Regex() = default;

  // Compiles ECMAScript source as with the "v" flag (plus "i" when asked).
  static Result<Regex> compile(std::string_view ecmascript_source, bool ignore_case);

  // Capture groups 1..n of a match (nullopt for groups that took no part),
  // or nullopt when the input does not match. Safe to call from several
  // threads at once. A match that runs past the engine's time limit counts
  // as no match.
  using Captures = std::vector<std::optional<std::string>>;
  std::optional<Captures> exec(std::string_view input) const;
  bool test(std::string_view input) const;

 private:
  struct Compiled;
  explicit Regex(std::shared_ptr<const Compiled> compiled);
  std::shared_ptr<const Compiled> compiled_;
};

}  // namespace urlpattern
