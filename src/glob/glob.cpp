#include "glob/glob.hpp"

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "support/utf8.hpp"

namespace glob {
namespace {

// Labels are compared code point by code point so that "?" stands for one
// character even when a label holds non-ASCII text. Bytes that are not valid
// UTF-8 are taken one at a time, each as itself, which keeps matching total
// for any input.
std::vector<char32_t> code_points(std::string_view s) {
  std::vector<char32_t> out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const support::utf8::Sequence sequence = support::utf8::next(s, i);
    if (sequence.well_formed) {
      out.push_back(sequence.code_point);
      i += sequence.length;
    } else {
      out.push_back(static_cast<unsigned char>(s[i]));
      ++i;
    }
  }
  return out;
}

// Where a "[...]" set starting at `open` ends (the index of its "]"), or
// nullopt when it is never closed. A "]" right after "[", "[!" or "[^" is a
// member, not the end, as in shell globs.
std::optional<std::size_t> set_end(const std::vector<char32_t>& p, std::size_t open) {
  std::size_t i = open + 1;
  if (i < p.size() && (p[i] == U'!' || p[i] == U'^')) ++i;
  if (i < p.size() && p[i] == U']') ++i;
  for (; i < p.size(); ++i) {
    if (p[i] == U'\\') {
      ++i;
      continue;
    }
    if (p[i] == U']') return i;
  }
  return std::nullopt;
}

bool set_contains(const std::vector<char32_t>& p, std::size_t open, std::size_t close, char32_t c) {
  std::size_t i = open + 1;
  bool negated = false;
  if (p[i] == U'!' || p[i] == U'^') {
    negated = true;
    ++i;
  }
  bool found = false;
  while (i < close) {
    char32_t lo = p[i];
    if (lo == U'\\' && i + 1 < close) lo = p[++i];
    ++i;
    char32_t hi = lo;
    // "a-z" is a range; a "-" first or last in the set is itself a member.
    if (i + 1 < close && p[i] == U'-') {
      std::size_t j = i + 1;
      hi = p[j];
      if (hi == U'\\' && j + 1 < close) hi = p[++j];
      i = j + 1;
    }
    if (lo <= c && c <= hi) found = true;
  }
  return found != negated;
}

}  // namespace

bool matches(std::string_view pattern_text, std::string_view text_in) {
  const std::vector<char32_t> p = code_points(pattern_text);
  const std::vector<char32_t> t = code_points(text_in);
  std::size_t pi = 0, ti = 0;
  // The most recent "*": where it stands in the pattern and how much of the
  // text it has swallowed so far. Retrying from there instead of recursing
  // keeps the cost at most quadratic whatever the pattern.
  std::optional<std::size_t> star_p;
  std::size_t star_t = 0;
  while (ti < t.size()) {
    bool advanced = false;
    if (pi < p.size()) {
      const char32_t pc = p[pi];
      if (pc == U'*') {
        star_p = pi++;
        star_t = ti;
        continue;
      }
      if (pc == U'?') {
        ++pi;
        ++ti;
        advanced = true;
      } else if (pc == U'[') {
        if (auto close = set_end(p, pi)) {
          if (set_contains(p, pi, *close, t[ti])) {
            pi = *close + 1;
            ++ti;
            advanced = true;
          }
        } else if (t[ti] == U'[') {  // never closed: a plain "["
          ++pi;
          ++ti;
          advanced = true;
        }
      } else {
        char32_t literal = pc;
        std::size_t width = 1;
        if (pc == U'\\' && pi + 1 < p.size()) {
          literal = p[pi + 1];
          width = 2;
        }
        if (literal == t[ti]) {
          pi += width;
          ++ti;
          advanced = true;
        }
      }
    }
    if (advanced) continue;
    if (!star_p) return false;
    pi = *star_p + 1;
    ti = ++star_t;
  }
  while (pi < p.size() && p[pi] == U'*') ++pi;
  return pi == p.size();
}

}  // namespace glob
