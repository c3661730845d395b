#include "support/own_environment.hpp"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

extern char** environ;

namespace support {

namespace {

// Written once before other threads start, only read afterwards.
std::vector<std::string>& own_names() {
  static std::vector<std::string> names;
  return names;
}

}  // namespace

void mark_own_variables(std::vector<std::string> names) { own_names() = std::move(names); }

std::vector<std::string> user_environment() { return without_variables(environ, own_names()); }

std::vector<std::string> without_variables(const char* const* environment,
                                           const std::vector<std::string>& names) {
  std::vector<std::string> kept;
  if (environment == nullptr) return kept;
  // A C environment is a null-terminated array of pointers: walking it is
  // pointer arithmetic, however it is spelt.
  // NOLINTNEXTLINE(cppcoreguidelines-pro-bounds-pointer-arithmetic)
  for (const char* const* entry = environment; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    const auto equals = text.find('=');
    const bool own = equals != std::string_view::npos &&
                     std::ranges::find(names, text.substr(0, equals)) != names.end();
    if (!own) kept.emplace_back(text);
  }
  return kept;
}

}  // namespace support
