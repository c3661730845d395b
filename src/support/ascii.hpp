// ASCII character classes and case folding. Addresses, header values, key
// names and version texts are defined on ASCII alone, and <cctype> would
// answer by the process's locale instead (and is undefined for a negative
// char). Each test takes any character type (char, int, char32_t): a byte
// of a multi-byte sequence or a code point past U+007F is never a letter or
// digit here.
#pragma once

#include <concepts>
#include <cstddef>
#include <string>
#include <string_view>

namespace support::ascii {

template <std::integral C>
constexpr bool is_digit(C c) {
  return c >= '0' && c <= '9';
}

template <std::integral C>
constexpr bool is_upper(C c) {
  return c >= 'A' && c <= 'Z';
}

template <std::integral C>
constexpr bool is_lower(C c) {
  return c >= 'a' && c <= 'z';
}

template <std::integral C>
constexpr bool is_alpha(C c) {
  return is_upper(c) || is_lower(c);
}

template <std::integral C>
constexpr bool is_alnum(C c) {
  return is_alpha(c) || is_digit(c);
}

// The value of a hexadecimal digit of either case, or -1.
template <std::integral C>
constexpr int hex_value(C c) {
  if (is_digit(c)) return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a') + 10;
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A') + 10;
  return -1;
}

template <std::integral C>
constexpr bool is_hex_digit(C c) {
  return hex_value(c) >= 0;
}

template <std::integral C>
constexpr C to_lower(C c) {
  return is_upper(c) ? static_cast<C>(c + ('a' - 'A')) : c;
}

constexpr bool is_ascii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

inline std::string to_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = to_lower(c);
  return out;
}

constexpr bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (to_lower(a[i]) != to_lower(b[i])) return false;
  }
  return true;
}

}  // namespace support::ascii
