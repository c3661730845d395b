// Parses arbitrary text as a URL (optionally against a base taken from the
// input) and checks that the serialisation is a fixed point of the parser:
// reparsing href must succeed and give the same href. A setter, chosen by the
// input, runs on the result and must keep that property too.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "url/url.hpp"

namespace {

void check_fixed_point(const url::Url& u) {
  const std::string href = u.href();
  const auto again = url::Url::parse(href);
  if (!again || again->href() != href) __builtin_trap();
  // Not only the text: the reparsed record must be the same record.
  if (again->record != u.record) __builtin_trap();
}

void run_setter(url::Url& u, unsigned which, std::string_view value) {
  switch (which % 10) {
    case 0:
      u.set_protocol(value);
      break;
    case 1:
      u.set_username(value);
      break;
    case 2:
      u.set_password(value);
      break;
    case 3:
      u.set_host(value);
      break;
    case 4:
      u.set_hostname(value);
      break;
    case 5:
      u.set_port(value);
      break;
    case 6:
      u.set_pathname(value);
      break;
    case 7:
      u.set_search(value);
      break;
    case 8:
      u.set_hash(value);
      break;
    default:
      u.set_href(value);
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const unsigned mode = data[0];
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

  // Mode bit 0: the text is "base\ninput". Bit 1: "url\nsetter value".
  std::string_view base_text;
  std::string_view setter_value;
  if ((mode & 1) != 0) {
    const size_t newline = text.find('\n');
    if (newline != std::string_view::npos) {
      base_text = text.substr(0, newline);
      text = text.substr(newline + 1);
    }
  }
  if ((mode & 2) != 0) {
    const size_t newline = text.find('\n');
    if (newline != std::string_view::npos) {
      setter_value = text.substr(newline + 1);
      text = text.substr(0, newline);
    }
  }

  std::optional<url::Url> base;
  if (!base_text.empty()) {
    if (auto parsed = url::Url::parse(base_text)) {
      check_fixed_point(*parsed);
      base = std::move(*parsed);
    }
  }
  auto parsed = url::Url::parse(text, base ? &*base : nullptr);
  if (!parsed) return 0;
  check_fixed_point(*parsed);
  (void)parsed->origin().serialize();
  if ((mode & 2) != 0) {
    run_setter(*parsed, mode >> 2, setter_value);
    check_fixed_point(*parsed);
  }
  return 0;
}
