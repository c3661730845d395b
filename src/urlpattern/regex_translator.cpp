#include "urlpattern/regex_translator.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/ascii.hpp"
#include "support/expected.hpp"
#include "support/utf8.hpp"
#include "urlpattern/pattern_error.hpp"
#include "urlpattern/regex_class_sets.hpp"
#include "urlpattern/regex_escapes.hpp"
#include "urlpattern/regex_group_scan.hpp"
#include "urlpattern/regex_icu_syntax.hpp"
#include "urlpattern/regex_input.hpp"

namespace urlpattern::ecma_regex {
namespace {

using support::ascii::is_digit;

// Reads the pattern by ECMAScript's grammar (disjunctions, terms, groups and
// quantifiers) and writes the ICU pattern as it goes; escapes and classes are
// read by their own units.
class Translator {
 public:
  explicit Translator(std::string_view source) : in_(source) {}

  Result<Translation> run() {
    std::optional<CaptureGroups> groups = scan_capture_groups(in_.text);
    if (!groups) {
      in_.invalid();
      return fail();
    }
    groups_ = std::move(*groups);
    if (!disjunction(0)) return fail();
    if (in_.pos != in_.text.size()) {  // a ")" with no "("
      in_.invalid();
      return fail();
    }
    return Translation{std::move(out_), std::move(repeated_optional_groups_)};
  }

 private:
  support::unexpected<PatternError> fail() const {
    return support::unexpected(PatternError{in_.error});
  }

  bool disjunction(int depth) {
    if (depth > max_depth) return in_.too_deep();
    if (!alternative(depth)) return false;
    while (!in_.eof() && in_.peek() == U'|') {
      ++in_.pos;
      out_ += '|';
      if (!alternative(depth)) return false;
    }
    return true;
  }

  bool alternative(int depth) {
    while (!in_.eof() && in_.peek() != U'|' && in_.peek() != U')') {
      if (!term(depth)) return false;
    }
    return true;
  }

  bool term(int depth) {
    const char32_t c = in_.peek();
    bool quantifiable = true;
    std::size_t capture = 0;  // the group number when this atom is a capture
    switch (c) {
      case U'^':
        ++in_.pos;
        out_ += multiline_ ? "(?:^|(?<=[" + std::string(line_terminators) + "]))" : "^";
        quantifiable = false;
        break;
      case U'$':
        ++in_.pos;
        out_ += multiline_ ? "(?=[" + std::string(line_terminators) + "]|\\z)" : "\\z";
        quantifiable = false;
        break;
      case U'(':
        if (!group(depth, quantifiable, capture)) return false;
        break;
      case U'[': {
        std::string set;
        if (!read_class_set(in_, depth, set)) return false;
        out_ += set;
        break;
      }
      case U'.':
        ++in_.pos;
        out_ +=
            dot_all_ ? std::string(every_code_point) : "[^" + std::string(line_terminators) + "]";
        break;
      case U'\\':
        if (in_.peek(1) == U'b' || in_.peek(1) == U'B') {
          in_.pos += 2;
          // ECMAScript word boundaries are defined on ASCII word characters.
          const std::string w(word_class);
          const std::string boundary =
              "(?:(?<=" + w + ")(?!" + w + ")|(?<!" + w + ")(?=" + w + "))";
          const std::string inside = "(?:(?<=" + w + ")(?=" + w + ")|(?<!" + w + ")(?!" + w + "))";
          out_ += in_.text[in_.pos - 1] == U'b' ? boundary : inside;
          quantifiable = false;
          break;
        }
        if (!atom_escape()) return false;
        break;
      case U'*':
      case U'+':
      case U'?':
      case U'{':
      case U'}':
      case U']':
        return in_.invalid();  // nothing to repeat, or a lone brace or bracket
      default:
        ++in_.pos;
        out_ += icu_literal(c);
        break;
    }
    if (!quantifiable) return true;
    bool min_zero = false;
    if (!quantifier(min_zero)) return false;
    if (capture != 0 && min_zero) repeated_optional_groups_.push_back(capture);
    return true;
  }

  bool quantifier(bool& min_zero) {
    const char32_t c = in_.peek();
    if (c == U'*' || c == U'+' || c == U'?') {
      ++in_.pos;
      out_ += static_cast<char>(c);
      min_zero = c != U'+';
    } else if (c == U'{') {
      std::size_t p = in_.pos + 1;
      std::string min, max;
      bool has_comma = false;
      while (is_digit(in_.at(p))) min += static_cast<char>(in_.at(p++));
      if (in_.at(p) == U',') {
        has_comma = true;
        ++p;
        while (is_digit(in_.at(p))) max += static_cast<char>(in_.at(p++));
      }
      if (min.empty() || in_.at(p) != U'}') return in_.invalid();
      if (!max.empty() && to_count(min) > to_count(max)) return in_.invalid();
      in_.pos = p + 1;
      out_ += "{" + min + (has_comma ? "," + max : "") + "}";
      min_zero = to_count(min) == 0;
    } else {
      return true;
    }
    if (in_.peek() == U'?') {
      ++in_.pos;
      out_ += '?';
    }
    return true;
  }

  static std::uint64_t to_count(const std::string& digits) {
    std::uint64_t v = 0;
    for (char d : digits) {
      v = v * 10 + static_cast<std::uint64_t>(d - '0');
      if (v > (1ull << 53)) return 1ull << 53;
    }
    return v;
  }

  bool group(int depth, bool& quantifiable, std::size_t& capture) {
    ++in_.pos;  // "("
    const bool saved_dot_all = dot_all_;
    const bool saved_multiline = multiline_;
    if (in_.peek() != U'?') {
      capture = ++captures_seen_;
      out_ += '(';
    } else if (in_.peek(1) == U':') {
      in_.pos += 2;
      out_ += "(?:";
    } else if (in_.peek(1) == U'=' || in_.peek(1) == U'!') {
      out_ += "(?" + std::string(1, static_cast<char>(in_.peek(1)));
      in_.pos += 2;
      quantifiable = false;
    } else if (in_.peek(1) == U'<' && (in_.peek(2) == U'=' || in_.peek(2) == U'!')) {
      out_ += "(?<" + std::string(1, static_cast<char>(in_.peek(2)));
      in_.pos += 3;
      quantifiable = false;
    } else if (in_.peek(1) == U'<') {
      // The name was checked by the group scan; ICU gets a plain group.
      while (!in_.eof() && in_.peek() != U'>') ++in_.pos;
      ++in_.pos;
      capture = ++captures_seen_;
      out_ += '(';
    } else if (!modifiers()) {
      return false;
    }
    if (!disjunction(depth + 1)) return false;
    if (in_.eof() || in_.peek() != U')') return in_.invalid();
    ++in_.pos;
    out_ += ')';
    dot_all_ = saved_dot_all;
    multiline_ = saved_multiline;
    return true;
  }

  // "(?ims-ims:" modifiers. "i" is ICU's own; "m" and "s" change how this
  // translator spells "^", "$" and "." inside the group.
  bool modifiers() {
    in_.pos += 1;  // "?"
    std::string add, remove;
    bool removing = false;
    for (; !in_.eof() && in_.peek() != U':'; ++in_.pos) {
      const char32_t f = in_.peek();
      if (f == U'-' && !removing) {
        removing = true;
        continue;
      }
      if (f != U'i' && f != U'm' && f != U's') return in_.invalid();
      const char flag = static_cast<char>(f);
      if (add.find(flag) != std::string::npos || remove.find(flag) != std::string::npos) {
        return in_.invalid();
      }
      (removing ? remove : add) += flag;
    }
    if (in_.eof() || (add.empty() && remove.empty())) return in_.invalid();
    ++in_.pos;  // ":"
    if (add.find('s') != std::string::npos) dot_all_ = true;
    if (remove.find('s') != std::string::npos) dot_all_ = false;
    if (add.find('m') != std::string::npos) multiline_ = true;
    if (remove.find('m') != std::string::npos) multiline_ = false;
    out_ += "(?";
    if (add.find('i') != std::string::npos) out_ += 'i';
    if (remove.find('i') != std::string::npos) out_ += "-i";
    out_ += ':';
    return true;
  }

  // An escape outside a class: a set, a back reference or one code point.
  bool atom_escape() {
    ++in_.pos;  // "\"
    if (in_.eof()) return in_.invalid();
    const char32_t c = in_.peek();
    std::string set;
    if (read_class_escape(in_, set)) {
      out_ += set;
      return true;
    }
    if (!in_.error.empty()) return false;
    if (is_digit(c) && c != U'0') {
      std::uint64_t n = 0;
      while (is_digit(in_.peek())) {
        n = std::min<std::uint64_t>(n * 10 + (in_.peek() - U'0'), 1u << 30);
        ++in_.pos;
      }
      if (n > groups_.count) return in_.invalid();
      out_ += "(?:\\" + std::to_string(n) + ")";
      return true;
    }
    if (c == U'k') {
      ++in_.pos;
      if (in_.peek() != U'<') return in_.invalid();
      std::string name;
      for (++in_.pos; !in_.eof() && in_.peek() != U'>'; ++in_.pos) {
        support::utf8::append(name, in_.peek());
      }
      if (in_.eof()) return in_.invalid();
      ++in_.pos;
      const auto it = groups_.numbers_by_name.find(name);
      if (it == groups_.numbers_by_name.end()) return in_.invalid();
      out_ += "(?:\\" + std::to_string(it->second) + ")";
      return true;
    }
    char32_t cp = 0;
    if (!read_character_escape(in_, cp, false)) return false;
    out_ += icu_literal(cp);
    return true;
  }

  RegexInput in_;
  CaptureGroups groups_;
  std::string out_;
  std::size_t captures_seen_ = 0;
  std::vector<std::size_t> repeated_optional_groups_;
  bool dot_all_ = false;
  bool multiline_ = false;
};

}  // namespace
}  // namespace urlpattern::ecma_regex

namespace urlpattern {

Result<Translation> translate_ecmascript_regex(std::string_view source) {
  return ecma_regex::Translator(source).run();
}

}  // namespace urlpattern
