#include "shell/desktop/spelling_languages.hpp"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "support/ascii.hpp"

namespace shell::desktop {

namespace {

// "ll" or "lll", optionally "_" and a territory of letters or digits: what
// dictionary names are made of. Anything else could name no dictionary.
bool is_language_code(std::string_view code) {
  const auto is_lower = [](char c) { return support::ascii::is_lower(c); };
  const auto is_alnum = [](char c) { return support::ascii::is_alnum(c); };
  const std::size_t underscore = code.find('_');
  const std::string_view language = code.substr(0, underscore);
  if (language.size() < 2 || language.size() > 3 ||
      !std::all_of(language.begin(), language.end(), is_lower)) {
    return false;
  }
  if (underscore == std::string_view::npos) return true;
  const std::string_view territory = code.substr(underscore + 1);
  return territory.size() >= 2 && territory.size() <= 3 &&
         std::all_of(territory.begin(), territory.end(), is_alnum);
}

}  // namespace

std::vector<std::string> spelling_languages(const std::vector<std::string_view>& locale_names) {
  std::vector<std::string> languages;
  for (std::string_view name : locale_names) {
    if (languages.size() == max_spelling_languages) break;
    const std::string_view code = name.substr(0, name.find_first_of(".@"));
    if (!is_language_code(code)) continue;  // also "C", "POSIX" and ""
    if (std::find(languages.begin(), languages.end(), code) != languages.end()) continue;
    languages.emplace_back(code);
  }
  return languages;
}

}  // namespace shell::desktop
