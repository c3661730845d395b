// Builds a URL pattern from arbitrary text (a constructor string with an
// optional base URL, and the same text as a pathname init) and matches an
// arbitrary input against it. Beyond memory and undefined-behaviour errors
// it checks two properties: test() agrees with exec(), and the normalised
// component pattern strings of a pattern build a pattern again. The hostname
// is left out of the second check: its fixed text is canonicalised piece by
// piece, so "80880{}?0" gives the IPv4 texts "0.1.59.240" and "0.0.0.0"
// side by side, which as one hostname is not a valid host. That is how the
// standard defines it, not a fault here.
//
// Input layout: byte 0 selects options, the rest is split at NUL bytes into
// pattern, base URL and input.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "urlpattern/url_pattern.hpp"

namespace {

using urlpattern::Init;
using urlpattern::UrlPattern;

void check(const UrlPattern& pattern, std::string_view input,
           std::optional<std::string_view> base) {
  if (pattern.test(input, base) != pattern.exec(input, base).has_value()) __builtin_trap();
  Init init;
  init.pathname = std::string(input);
  init.search = std::string(input);
  if (pattern.test(init) != pattern.exec(init).has_value()) __builtin_trap();

  Init again;
  again.protocol = pattern.protocol();
  again.username = pattern.username();
  again.password = pattern.password();
  again.port = pattern.port();
  again.pathname = pattern.pathname();
  again.search = pattern.search();
  again.hash = pattern.hash();
  if (!UrlPattern::create(again)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const unsigned selector = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size() && pieces.size() < 3; ++i) {
    if (i == text.size() || text[i] == '\0') {
      pieces.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  const std::string_view pattern_text = pieces[0];
  const std::optional<std::string_view> base =
      pieces.size() > 1 ? std::optional<std::string_view>(pieces[1]) : std::nullopt;
  const std::string_view input = pieces.size() > 2 ? pieces[2] : pattern_text;

  urlpattern::Options options;
  options.ignore_case = (selector & 1) != 0;
  if (auto pattern = UrlPattern::create(pattern_text, base, options)) check(*pattern, input, base);

  Init init;
  init.pathname = std::string(pattern_text);
  if ((selector & 2) != 0 && base) init.base_url = std::string(*base);
  if ((selector & 4) != 0) init.hostname = std::string(input);
  if (auto pattern = UrlPattern::create(init, options)) check(*pattern, input, std::nullopt);
  return 0;
}
