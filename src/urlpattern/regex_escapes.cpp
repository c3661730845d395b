#include "urlpattern/regex_escapes.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "support/ascii.hpp"
#include "urlpattern/regex_icu_syntax.hpp"
#include "urlpattern/regex_input.hpp"

namespace urlpattern::ecma_regex {
namespace {

using support::ascii::hex_value;

bool is_syntax_character(char32_t c) {
  return c < 0x80 &&
         std::string_view("^$\\.*+?()[]{}|").find(static_cast<char>(c)) != std::string_view::npos;
}

bool hex4(const RegexInput& in, std::size_t p, char32_t& value) {
  value = 0;
  for (std::size_t k = 0; k < 4; ++k) {
    const int v = hex_value(in.at(p + k));
    if (v < 0) return false;
    value = value * 16 + static_cast<char32_t>(v);
  }
  return true;
}

bool read_unicode_escape(RegexInput& in, char32_t& cp) {
  if (in.peek() == U'{') {
    std::size_t p = in.pos + 1;
    std::uint32_t v = 0;
    if (in.at(p) == U'}') return in.invalid();
    for (; in.at(p) != U'}'; ++p) {
      const int h = hex_value(in.at(p));
      if (h < 0) return in.invalid();
      v = v * 16 + static_cast<std::uint32_t>(h);
      if (v > 0x10FFFF) return in.invalid();
    }
    in.pos = p + 1;
    cp = v;
    return true;
  }
  char32_t lead = 0;
  if (!hex4(in, in.pos, lead)) return in.invalid();
  in.pos += 4;
  cp = lead;
  // A surrogate pair written as two escapes is one code point.
  char32_t trail = 0;
  if (lead >= 0xD800 && lead <= 0xDBFF && in.peek() == U'\\' && in.peek(1) == U'u' &&
      hex4(in, in.pos + 2, trail) && trail >= 0xDC00 && trail <= 0xDFFF) {
    in.pos += 6;
    cp = 0x10000 + ((lead - 0xD800) << 10) + (trail - 0xDC00);
  }
  return true;
}

}  // namespace

bool read_class_escape(RegexInput& in, std::string& set) {
  const char32_t c = in.peek();
  switch (c) {
    case U'd':
      set = "[0-9]";
      break;
    case U'D':
      set = "[^0-9]";
      break;
    case U'w':
      set = word_class;
      break;
    case U'W':
      set = not_word_class;
      break;
    case U's':
      set = "[" + std::string(space_members) + "]";
      break;
    case U'S':
      set = "[^" + std::string(space_members) + "]";
      break;
    case U'p':
    case U'P': {
      if (in.peek(1) != U'{') return in.invalid();
      std::string body;
      std::size_t p = in.pos + 2;
      for (; in.at(p) != U'}' && p < in.text.size(); ++p) {
        const char32_t b = in.at(p);
        if (!support::ascii::is_alnum(b) && b != U'_' && b != U'=') return in.invalid();
        body += static_cast<char>(b);
      }
      if (p >= in.text.size() || body.empty()) return in.invalid();
      set = std::string("\\") + static_cast<char>(c) + "{" + body + "}";
      in.pos = p + 1;
      return true;
    }
    default:
      return false;
  }
  ++in.pos;
  return true;
}

bool read_character_escape(RegexInput& in, char32_t& cp, bool in_class) {
  const char32_t c = in.peek();
  ++in.pos;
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
      if (!support::ascii::is_alpha(in.peek())) return in.invalid();
      cp = in.peek() % 32;
      ++in.pos;
      return true;
    case U'0':
      if (support::ascii::is_digit(in.peek())) return in.invalid();
      cp = 0;
      return true;
    case U'x': {
      const int h = hex_value(in.peek()), l = hex_value(in.peek(1));
      if (h < 0 || l < 0) return in.invalid();
      cp = static_cast<char32_t>(h * 16 + l);
      in.pos += 2;
      return true;
    }
    case U'u':
      return read_unicode_escape(in, cp);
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
  return in.invalid();
}

}  // namespace urlpattern::ecma_regex
