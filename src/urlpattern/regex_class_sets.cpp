#include "urlpattern/regex_class_sets.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "urlpattern/regex_escapes.hpp"
#include "urlpattern/regex_icu_syntax.hpp"
#include "urlpattern/regex_input.hpp"

namespace urlpattern::ecma_regex {
namespace {

// One operand of a class: either a single code point (which may start a
// range) or a set already in ICU syntax.
struct ClassOperand {
  std::optional<char32_t> code_point;
  std::string set;
  std::string icu() const { return code_point ? icu_literal(*code_point) : set; }
  std::string as_set() const { return code_point ? "[" + icu_literal(*code_point) + "]" : set; }
};

bool read_class_operand(RegexInput& in, int depth, ClassOperand& operand) {
  if (in.eof()) return in.invalid();
  const char32_t c = in.peek();
  if (c == U'[') return read_class_set(in, depth + 1, operand.set);
  if (c == U'\\') {
    ++in.pos;
    if (in.eof()) return in.invalid();
    if (read_class_escape(in, operand.set)) return true;
    if (!in.error.empty()) return false;
    if (in.peek() == U'q') return in.unsupported();
    char32_t cp = 0;
    if (!read_character_escape(in, cp, true)) return false;
    operand.code_point = cp;
    return true;
  }
  // ClassSetSyntaxCharacter must be escaped, and doubled punctuators are
  // reserved for future operators.
  if (c < 0x80 &&
      std::string_view("()[]{}/-|").find(static_cast<char>(c)) != std::string_view::npos) {
    return in.invalid();
  }
  if (c < 0x80 && c == in.peek(1) &&
      std::string_view("&!#$%*+,.:;<=>?@^`~").find(static_cast<char>(c)) !=
          std::string_view::npos) {
    return in.invalid();
  }
  ++in.pos;
  operand.code_point = c;
  return true;
}

}  // namespace

bool read_class_set(RegexInput& in, int depth, std::string& set) {
  if (depth > max_depth) return in.too_deep();
  ++in.pos;  // "["
  bool negated = false;
  if (in.peek() == U'^') {
    negated = true;
    ++in.pos;
  }
  enum class Mode { union_, intersection, subtraction } mode = Mode::union_;
  std::vector<std::string> items;
  for (;;) {
    if (in.eof()) return in.invalid();
    if (in.peek() == U']') {
      ++in.pos;
      break;
    }
    const bool is_and = in.peek() == U'&' && in.peek(1) == U'&';
    const bool is_minus = in.peek() == U'-' && in.peek(1) == U'-';
    if (is_and || is_minus) {
      const Mode wanted = is_and ? Mode::intersection : Mode::subtraction;
      if (items.empty() || (mode == Mode::union_ && items.size() != 1) ||
          (mode != Mode::union_ && mode != wanted)) {
        return in.invalid();
      }
      if (mode == Mode::union_ && items.front().front() != '[' &&
          items.front().rfind("\\p", 0) != 0 && items.front().rfind("\\P", 0) != 0) {
        items.front() = "[" + items.front() + "]";
      }
      mode = wanted;
      in.pos += 2;
      ClassOperand operand;
      if (!read_class_operand(in, depth, operand)) return false;
      items.push_back(operand.as_set());
      continue;
    }
    if (mode != Mode::union_) return in.invalid();
    ClassOperand operand;
    if (!read_class_operand(in, depth, operand)) return false;
    if (operand.code_point && in.peek() == U'-' && in.peek(1) != U'-') {
      ++in.pos;
      ClassOperand upper;
      if (!read_class_operand(in, depth, upper)) return false;
      if (!upper.code_point || *upper.code_point < *operand.code_point) return in.invalid();
      items.push_back(icu_literal(*operand.code_point) + "-" + icu_literal(*upper.code_point));
      continue;
    }
    // A lone single operand is kept bare for now; "&&"/"--" may wrap it.
    items.push_back(operand.icu());
  }
  std::string body;
  if (mode == Mode::union_) {
    if (items.empty()) {
      set = std::string(negated ? every_code_point : no_code_point);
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

}  // namespace urlpattern::ecma_regex
