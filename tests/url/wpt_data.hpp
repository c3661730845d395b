// Loading the web-platform-tests JSON files. The files are written for
// JavaScript, whose strings may hold lone UTF-16 surrogates; a page's URL
// API sees those as U+FFFD, so the loader rewrites them the same way before
// the JSON reader (which rejects them) gets the text.
#pragma once

#include <cctype>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

namespace url_test {

inline bool is_hex4(const std::string& s, size_t at) {
  if (at + 4 > s.size()) return false;
  for (size_t i = at; i < at + 4; ++i) {
    if (std::isxdigit(static_cast<unsigned char>(s[i])) == 0) return false;
  }
  return true;
}

inline unsigned escape_value(const std::string& s, size_t at) {
  return static_cast<unsigned>(std::stoul(s.substr(at, 4), nullptr, 16));
}

// Replaces "\uXXXX" escapes of unpaired surrogates with "\uFFFD".
inline std::string replace_lone_surrogates(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 >= text.size()) {
      out += text[i];
      continue;
    }
    if (text[i + 1] != 'u' || !is_hex4(text, i + 2)) {
      out += text.substr(i, 2);
      ++i;
      continue;
    }
    const unsigned unit = escape_value(text, i + 2);
    const bool high = unit >= 0xD800 && unit <= 0xDBFF;
    const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
    const bool paired = high && i + 12 <= text.size() && text.compare(i + 6, 2, "\\u") == 0 &&
                        is_hex4(text, i + 8) && escape_value(text, i + 8) >= 0xDC00 &&
                        escape_value(text, i + 8) <= 0xDFFF;
    if (paired) {
      out += text.substr(i, 12);
      i += 11;
    } else if (high || low) {
      out += "\\uFFFD";
      i += 5;
    } else {
      out += text.substr(i, 6);
      i += 5;
    }
  }
  return out;
}

inline nlohmann::json load_wpt_json(const std::string& file_name) {
  std::ifstream in(std::string(VEL_WPT_DIR) + "/" + file_name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return nlohmann::json::parse(replace_lone_surrogates(text.str()));
}

}  // namespace url_test
