#include "services/opener/mail_address.hpp"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "url/url.hpp"

namespace services::opener {
namespace {

std::optional<int> hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

// Bytes as written, each valid "%XX" replaced by the byte it stands for.
std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      const auto high = hex_value(text[i + 1]);
      const auto low = hex_value(text[i + 2]);
      if (high && low) {
        out.push_back(static_cast<char>(*high * 16 + *low));
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

// The characters a "mailto:" address may carry unescaped in its recipients
// and values without any of them separating fields: the unreserved ones and
// the delimiters that address lists and plain text use.
bool stays_literal(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("-._~!$'()*+,;:@").find(static_cast<char>(c)) != std::string_view::npos;
}

std::string percent_encode(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size());
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (stays_literal(byte)) {
      out.push_back(c);
    } else {
      out.push_back('%');
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0xF]);
    }
  }
  return out;
}

std::string ascii_lower(std::string text) {
  std::ranges::transform(text, text.begin(), [](char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return text;
}

bool is_header_field(std::string_view name) {
  return std::ranges::find(kMailHeaderFields, name) != kMailHeaderFields.end();
}

}  // namespace

std::optional<std::string> rebuild_mail_address(const url::Url& address) {
  // "mailto://host/path" and the like name no recipient.
  if (!address.has_opaque_path()) return std::nullopt;
  std::string out = "mailto:" + percent_encode(percent_decode(address.pathname()));
  if (!address.query()) return out;
  // Only "&" separates fields; a further "?" is part of a value, and is
  // written escaped so that no mail program splits at it either.
  char separator = '?';
  std::string_view rest = *address.query();
  while (true) {
    const std::size_t end = rest.find('&');
    const std::string_view field = rest.substr(0, end);
    const std::size_t equals = field.find('=');
    if (equals != std::string_view::npos) {
      std::string name = ascii_lower(percent_decode(field.substr(0, equals)));
      if (is_header_field(name)) {
        out.push_back(separator);
        out += name;
        out.push_back('=');
        out += percent_encode(percent_decode(field.substr(equals + 1)));
        separator = '&';
      }
    }
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return out;
}

}  // namespace services::opener
