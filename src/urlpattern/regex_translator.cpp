#include "urlpattern/regex_translator.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "support/utf8.hpp"
#include "urlpattern/messages.hpp"
#include "urlpattern/tokenizer.hpp"

namespace urlpattern {
namespace {

// Groups and classes nest at most this deep; the parser recurses on them and
// must not exhaust the stack on hostile input.
constexpr int kMaxDepth = 64;

constexpr std::string_view kLineTerminators = "\\x{a}\\x{d}\\x{2028}\\x{2029}";
// ECMAScript's WhiteSpace and LineTerminator: the space separators (Zs),
// tab, vertical tab, form feed, BOM and the four line terminators. Unlike
// Unicode's White_Space it leaves out U+0085.
constexpr std::string_view kSpaceMembers =
    "\\x{9}-\\x{d}\\x{20}\\x{a0}\\x{1680}\\x{2000}-\\x{200a}\\x{2028}\\x{2029}\\x{202f}"
    "\\x{205f}\\x{3000}\\x{feff}";
constexpr std::string_view kWordClass = "[a-zA-Z0-9_]";
constexpr std::string_view kNotWordClass = "[^a-zA-Z0-9_]";
constexpr std::string_view kEverything = "[\\x{0}-\\x{10ffff}]";
constexpr std::string_view kNothing = "[^\\x{0}-\\x{10ffff}]";

bool is_syntax_character(char32_t c) {
  return c < 0x80 &&
         std::string_view("^$\\.*+?()[]{}|").find(static_cast<char>(c)) != std::string_view::npos;
}
bool is_ascii_letter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }
bool is_digit(char32_t c) { return c >= U'0' && c <= U'9'; }
int hex_value(char32_t c) {
  if (is_digit(c)) return static_cast<int>(c - U'0');
  if (c >= U'a' && c <= U'f') return static_cast<int>(c - U'a' + 10);
  if (c >= U'A' && c <= U'F') return static_cast<int>(c - U'A' + 10);
  return -1;
}

std::string hex(char32_t cp) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string digits;
  do {
    digits.insert(digits.begin(), kDigits[cp & 0xF]);
    cp >>= 4;
  } while (cp != 0);
  return digits;
}

std::string literal(char32_t cp) {
  if (cp < 0x80 && (is_ascii_letter(cp) || is_digit(cp)))
    return std::string(1, static_cast<char>(cp));
  return "\\x{" + hex(cp) + "}";
}

// One operand of a class: either a single code point (which may start a
// range) or a set already in ICU syntax.
struct ClassOperand {
  std::optional<char32_t> code_point;
  std::string set;
  std::string icu() const { return code_point ? literal(*code_point) : set; }
  std::string as_set() const { return code_point ? "[" + literal(*code_point) + "]" : set; }
};

class Translator {
 public:
  explicit Translator(std::string_view source) : text_(support::utf8::decode(source).code_points) {}

  Result<Translation> run() {
    if (!prescan()) return fail();
    if (!disjunction(0)) return fail();
    if (pos_ != text_.size()) {  // a ")" with no "("
      error_ = messages::invalid_regex;
      return fail();
    }
    return Translation{std::move(out_), std::move(repeated_optional_groups_)};
  }

 private:
  // Group numbers and names are needed before the body is read, since a
  // back reference may point forwards.
  bool prescan() {
    int class_depth = 0;
    for (std::size_t i = 0; i < text_.size(); ++i) {
      const char32_t c = text_[i];
      if (c == U'\\') {
        ++i;
      } else if (c == U'[') {
        ++class_depth;
      } else if (c == U']' && class_depth > 0) {
        --class_depth;
      } else if (c == U'(' && class_depth == 0) {
        if (at(i + 1) != U'?') {
          ++capture_count_;
        } else if (at(i + 2) == U'<' && at(i + 3) != U'=' && at(i + 3) != U'!') {
          ++capture_count_;
          std::string name;
          std::size_t j = i + 3;
          for (; j < text_.size() && text_[j] != U'>'; ++j) {
            if (!is_valid_name_code_point(text_[j], j == i + 3)) return invalid();
            support::utf8::append(name, text_[j]);
          }
          if (j >= text_.size() || name.empty()) return invalid();
          if (!names_.emplace(name, capture_count_).second) return invalid();
        }
      }
    }
    return true;
  }

  char32_t at(std::size_t i) const { return i < text_.size() ? text_[i] : 0; }
  bool eof() const { return pos_ >= text_.size(); }
  char32_t peek(std::size_t ahead = 0) const { return at(pos_ + ahead); }
  bool has(std::size_t ahead) const { return pos_ + ahead < text_.size(); }
  bool invalid() {
    error_ = messages::invalid_regex;
    return false;
  }
  bool unsupported() {
    error_ = messages::unsupported_regex;
    return false;
  }
  support::unexpected<PatternError> fail() const {
    return support::unexpected(PatternError{error_});
  }

  bool disjunction(int depth) {
    if (depth > kMaxDepth) {
      error_ = messages::regex_too_deep;
      return false;
    }
    if (!alternative(depth)) return false;
    while (!eof() && peek() == U'|') {
      ++pos_;
      out_ += '|';
      if (!alternative(depth)) return false;
    }
    return true;
  }

  bool alternative(int depth) {
    while (!eof() && peek() != U'|' && peek() != U')') {
      if (!term(depth)) return false;
    }
    return true;
  }

  bool term(int depth) {
    const char32_t c = peek();
    bool quantifiable = true;
    std::size_t capture = 0;  // the group number when this atom is a capture
    switch (c) {
      case U'^':
        ++pos_;
        out_ += multiline_ ? "(?:^|(?<=[" + std::string(kLineTerminators) + "]))" : "^";
        quantifiable = false;
        break;
      case U'$':
        ++pos_;
        out_ += multiline_ ? "(?=[" + std::string(kLineTerminators) + "]|\\z)" : "\\z";
        quantifiable = false;
        break;
      case U'(':
        if (!group(depth, quantifiable, capture)) return false;
        break;
      case U'[': {
        std::string set;
        if (!character_class(depth, set)) return false;
        out_ += set;
        break;
      }
      case U'.':
        ++pos_;
        out_ += dot_all_ ? std::string(kEverything) : "[^" + std::string(kLineTerminators) + "]";
        break;
      case U'\\':
        if (peek(1) == U'b' || peek(1) == U'B') {
          pos_ += 2;
          // ECMAScript word boundaries are defined on ASCII word characters.
          const std::string w(kWordClass);
          const std::string boundary =
              "(?:(?<=" + w + ")(?!" + w + ")|(?<!" + w + ")(?=" + w + "))";
          const std::string inside = "(?:(?<=" + w + ")(?=" + w + ")|(?<!" + w + ")(?!" + w + "))";
          out_ += c == U'\\' && text_[pos_ - 1] == U'b' ? boundary : inside;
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
        return invalid();  // nothing to repeat, or a lone brace or bracket
      default:
        ++pos_;
        out_ += literal(c);
        break;
    }
    if (!quantifiable) return true;
    bool min_zero = false;
    if (!quantifier(min_zero)) return false;
    if (capture != 0 && min_zero) repeated_optional_groups_.push_back(capture);
    return true;
  }

  bool quantifier(bool& min_zero) {
    const char32_t c = peek();
    if (c == U'*' || c == U'+' || c == U'?') {
      ++pos_;
      out_ += static_cast<char>(c);
      min_zero = c != U'+';
    } else if (c == U'{') {
      std::size_t p = pos_ + 1;
      std::string min, max;
      bool has_comma = false;
      while (is_digit(at(p))) min += static_cast<char>(at(p++));
      if (at(p) == U',') {
        has_comma = true;
        ++p;
        while (is_digit(at(p))) max += static_cast<char>(at(p++));
      }
      if (min.empty() || at(p) != U'}') return invalid();
      if (!max.empty() && to_count(min) > to_count(max)) return invalid();
      pos_ = p + 1;
      out_ += "{" + min + (has_comma ? "," + max : "") + "}";
      min_zero = to_count(min) == 0;
    } else {
      return true;
    }
    if (peek() == U'?') {
      ++pos_;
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
    ++pos_;  // "("
    const bool saved_dot_all = dot_all_;
    const bool saved_multiline = multiline_;
    if (peek() != U'?') {
      capture = ++captures_seen_;
      out_ += '(';
    } else if (peek(1) == U':') {
      pos_ += 2;
      out_ += "(?:";
    } else if (peek(1) == U'=' || peek(1) == U'!') {
      out_ += "(?" + std::string(1, static_cast<char>(peek(1)));
      pos_ += 2;
      quantifiable = false;
    } else if (peek(1) == U'<' && (peek(2) == U'=' || peek(2) == U'!')) {
      out_ += "(?<" + std::string(1, static_cast<char>(peek(2)));
      pos_ += 3;
      quantifiable = false;
    } else if (peek(1) == U'<') {
      // The name was checked by the prescan; ICU gets a plain group.
      while (!eof() && peek() != U'>') ++pos_;
      ++pos_;
      capture = ++captures_seen_;
      out_ += '(';
    } else if (!modifiers()) {
      return false;
    }
    if (!disjunction(depth + 1)) return false;
    if (eof() || peek() != U')') return invalid();
    ++pos_;
    out_ += ')';
    dot_all_ = saved_dot_all;
    multiline_ = saved_multiline;
    return true;
  }

  // "(?ims-ims:" modifiers. "i" is ICU's own; "m" and "s" change how this
  // translator spells "^", "$" and "." inside the group.
  bool modifiers() {
    pos_ += 1;  // "?"
    std::string add, remove;
    bool removing = false;
    for (; !eof() && peek() != U':'; ++pos_) {
      const char32_t f = peek();
      if (f == U'-' && !removing) {
        removing = true;
        continue;
      }
      if (f != U'i' && f != U'm' && f != U's') return invalid();
      const char flag = static_cast<char>(f);
      if (add.find(flag) != std::string::npos || remove.find(flag) != std::string::npos) {
        return invalid();
      }
      (removing ? remove : add) += flag;
    }
    if (eof() || (add.empty() && remove.empty())) return invalid();
    ++pos_;  // ":"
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

  bool atom_escape() {
    ++pos_;  // "\"
    if (eof()) return invalid();
    const char32_t c = peek();
    std::string set;
    if (class_escape(set)) {
      out_ += set;
      return true;
    }
    if (!error_.empty()) return false;
    if (is_digit(c) && c != U'0') {
      std::uint64_t n = 0;
      while (is_digit(peek())) {
        n = std::min<std::uint64_t>(n * 10 + (peek() - U'0'), 1u << 30);
        ++pos_;
      }
      if (n > capture_count_) return invalid();
      out_ += "(?:\\" + std::to_string(n) + ")";
      return true;
    }
    if (c == U'k') {
      ++pos_;
      if (peek() != U'<') return invalid();
      std::string name;
      for (++pos_; !eof() && peek() != U'>'; ++pos_) support::utf8::append(name, peek());
      if (eof()) return invalid();
      ++pos_;
      const auto it = names_.find(name);
      if (it == names_.end()) return invalid();
      out_ += "(?:\\" + std::to_string(it->second) + ")";
      return true;
    }
    char32_t cp = 0;
    if (!character_escape(cp, false)) return false;
    out_ += literal(cp);
    return true;
  }

  // \d \D \s \S \w \W \p{..} \P{..}: sets, in and out of classes. Returns
  // false without an error when the escape is something else.
  bool class_escape(std::string& set) {
    const char32_t c = peek();
    switch (c) {
      case U'd':
        set = "[0-9]";
        break;
      case U'D':
        set = "[^0-9]";
        break;
      case U'w':
        set = kWordClass;
        break;
      case U'W':
        set = kNotWordClass;
        break;
      case U's':
        set = "[" + std::string(kSpaceMembers) + "]";
        break;
      case U'S':
        set = "[^" + std::string(kSpaceMembers) + "]";
        break;
      case U'p':
      case U'P': {
        if (peek(1) != U'{') return invalid();
        std::string body;
        std::size_t p = pos_ + 2;
        for (; at(p) != U'}' && p < text_.size(); ++p) {
          const char32_t b = at(p);
          if (!is_ascii_letter(b) && !is_digit(b) && b != U'_' && b != U'=') return invalid();
          body += static_cast<char>(b);
        }
        if (p >= text_.size() || body.empty()) return invalid();
        set = std::string("\\") + static_cast<char>(c) + "{" + body + "}";
        pos_ = p + 1;
        return true;
      }
      default:
        return false;
    }
    ++pos_;
    return true;
  }

  // CharacterEscape of the grammar, plus the extra identity escapes allowed
  // inside a class; the "\" is already consumed.
  bool character_escape(char32_t& cp, bool in_class) {
    const char32_t c = peek();
    ++pos_;
    switch (c) {
      case U'f':
        cp = 0x0C;
        return true;
      case U'n':
        cp = 0x0A;
        return true;
      case U'r':
        cp = 0x0D;
        return true;
      case U't':
        cp = 0x09;
        return true;
      case U'v':
        cp = 0x0B;
        return true;
      case U'c':
        if (!is_ascii_letter(peek())) return invalid();
        cp = peek() % 32;
        ++pos_;
        return true;
      case U'0':
        if (is_digit(peek())) return invalid();
        cp = 0;
        return true;
      case U'x': {
        const int h = hex_value(peek()), l = hex_value(peek(1));
        if (h < 0 || l < 0) return invalid();
        cp = static_cast<char32_t>(h * 16 + l);
        pos_ += 2;
        return true;
      }
      case U'u':
        return unicode_escape(cp);
      case U'/':
        cp = c;
        return true;
      default:
        break;
    }
    if (is_syntax_character(c)) {
      cp = c;
      return true;
    }
    if (in_class) {
      if (c == U'b') {
        cp = 0x08;
        return true;
      }
      if (c < 0x80 &&
          std::string_view("&-!#%,:;<=>@`~").find(static_cast<char>(c)) != std::string_view::npos) {
        cp = c;
        return true;
      }
    }
    return invalid();
  }

  bool hex4(std::size_t p, char32_t& value) const {
    value = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      const int v = hex_value(at(p + k));
      if (v < 0) return false;
      value = value * 16 + static_cast<char32_t>(v);
    }
    return true;
  }

  bool unicode_escape(char32_t& cp) {
    if (peek() == U'{') {
      std::size_t p = pos_ + 1;
      std::uint32_t v = 0;
      if (at(p) == U'}') return invalid();
      for (; at(p) != U'}'; ++p) {
        const int h = hex_value(at(p));
        if (h < 0) return invalid();
        v = v * 16 + static_cast<std::uint32_t>(h);
        if (v > 0x10FFFF) return invalid();
      }
      pos_ = p + 1;
      cp = v;
      return true;
    }
    char32_t lead = 0;
    if (!hex4(pos_, lead)) return invalid();
    pos_ += 4;
    cp = lead;
    // A surrogate pair written as two escapes is one code point.
    char32_t trail = 0;
    if (lead >= 0xD800 && lead <= 0xDBFF && peek() == U'\\' && peek(1) == U'u' &&
        hex4(pos_ + 2, trail) && trail >= 0xDC00 && trail <= 0xDFFF) {
      pos_ += 6;
      cp = 0x10000 + ((lead - 0xD800) << 10) + (trail - 0xDC00);
    }
    return true;
  }

  // A "v"-mode class: unions, ranges, nested classes, "&&" and "--".
  bool character_class(int depth, std::string& set) {
    if (depth > kMaxDepth) {
      error_ = messages::regex_too_deep;
      return false;
    }
    ++pos_;  // "["
    bool negated = false;
    if (peek() == U'^') {
      negated = true;
      ++pos_;
    }
    enum class Mode { union_, intersection, subtraction } mode = Mode::union_;
    std::vector<std::string> items;
    for (;;) {
      if (eof()) return invalid();
      if (peek() == U']') {
        ++pos_;
        break;
      }
      const bool is_and = peek() == U'&' && peek(1) == U'&';
      const bool is_minus = peek() == U'-' && peek(1) == U'-';
      if (is_and || is_minus) {
        const Mode wanted = is_and ? Mode::intersection : Mode::subtraction;
        if (items.empty() || (mode == Mode::union_ && items.size() != 1) ||
            (mode != Mode::union_ && mode != wanted)) {
          return invalid();
        }
        if (mode == Mode::union_ && items.front().front() != '[' &&
            items.front().rfind("\\p", 0) != 0 && items.front().rfind("\\P", 0) != 0) {
          items.front() = "[" + items.front() + "]";
        }
        mode = wanted;
        pos_ += 2;
        ClassOperand operand;
        if (!class_operand(depth, operand)) return false;
        items.push_back(operand.as_set());
        continue;
      }
      if (mode != Mode::union_) return invalid();
      ClassOperand operand;
      if (!class_operand(depth, operand)) return false;
      if (operand.code_point && peek() == U'-' && peek(1) != U'-') {
        ++pos_;
        ClassOperand upper;
        if (!class_operand(depth, upper)) return false;
        if (!upper.code_point || *upper.code_point < *operand.code_point) return invalid();
        items.push_back(literal(*operand.code_point) + "-" + literal(*upper.code_point));
        continue;
      }
      // A lone single operand is kept bare for now; "&&"/"--" may wrap it.
      items.push_back(operand.icu());
    }
    std::string body;
    if (mode == Mode::union_) {
      if (items.empty()) {
        set = std::string(negated ? kEverything : kNothing);
        return true;
      }
      for (const auto& item : items) body += item;
      set = std::string(negated ? "[^" : "[") + body + "]";
      return true;
    }
    const std::string op = mode == Mode::intersection ? "&&" : "--";
    for (std::size_t i = 0; i < items.size(); ++i) body += (i ? op : "") + items[i];
    set = "[" + body + "]";
    if (negated) set = "[^" + set + "]";
    return true;
  }

  bool class_operand(int depth, ClassOperand& operand) {
    if (eof()) return invalid();
    const char32_t c = peek();
    if (c == U'[') return character_class(depth + 1, operand.set);
    if (c == U'\\') {
      ++pos_;
      if (eof()) return invalid();
      if (class_escape(operand.set)) return true;
      if (!error_.empty()) return false;
      if (peek() == U'q') return unsupported();
      char32_t cp = 0;
      if (!character_escape(cp, true)) return false;
      operand.code_point = cp;
      return true;
    }
    // ClassSetSyntaxCharacter must be escaped, and doubled punctuators are
    // reserved for future operators.
    if (c < 0x80 &&
        std::string_view("()[]{}/-|").find(static_cast<char>(c)) != std::string_view::npos) {
      return invalid();
    }
    if (c < 0x80 && c == peek(1) &&
        std::string_view("&!#$%*+,.:;<=>?@^`~").find(static_cast<char>(c)) !=
            std::string_view::npos) {
      return invalid();
    }
    ++pos_;
    operand.code_point = c;
    return true;
  }

  std::vector<char32_t> text_;
  std::size_t pos_ = 0;
  std::string out_;
  std::string error_;
  std::size_t capture_count_ = 0;
  std::size_t captures_seen_ = 0;
  std::vector<std::size_t> repeated_optional_groups_;
  std::map<std::string, std::size_t> names_;
  bool dot_all_ = false;
  bool multiline_ = false;
};

}  // namespace

Result<Translation> translate_ecmascript_regex(std::string_view source) {
  return Translator(source).run();
}

}  // namespace urlpattern
