// What the bridge's fuzz targets feed their input to: this build's
// configuration and a gate that holds a fixed key and keeps the lines it
// writes, built once per process.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/gate.hpp"
#include "config/configuration.hpp"

namespace fuzz {

inline constexpr char run_key[] = "0123456789abcdefghij";

struct GateWorld {
  config::Configuration configuration = *config::build_configuration();
  std::vector<std::string> lines;
  bridge::Gate gate{bridge::BridgeKey::from_text(run_key), configuration.access_rules,
                    configuration.settings.front_end_address,
                    [this](std::string_view line) { lines.emplace_back(line); }};
};

// The input cut at NUL bytes into exactly `parts` fields; the last field
// takes the rest, missing ones are empty.
inline std::vector<std::string_view> split(std::string_view text, std::size_t parts) {
  std::vector<std::string_view> out;
  while (out.size() + 1 < parts) {
    auto at = text.find('\0');
    if (at == std::string_view::npos) break;
    out.push_back(text.substr(0, at));
    text.remove_prefix(at + 1);
  }
  out.push_back(text);
  while (out.size() < parts) out.emplace_back();
  return out;
}

}  // namespace fuzz
