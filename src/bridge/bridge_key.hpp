// The per-run bridge key: 16 random bytes in Z85 form (20 characters). Every
// page command must present it; it is never logged, stored or shown.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "support/expected.hpp"

namespace bridge {

class BridgeKey {
 public:
  static constexpr std::size_t length = 20;

  // Draws a fresh key from the operating system's entropy source. The error
  // is the system's description of the failure.
  static support::expected<BridgeKey, std::string> generate();
  // A key with a known text, for tests of the comparison.
  static BridgeKey from_text(std::string text) { return BridgeKey(std::move(text)); }

  // Compares in time independent of where the texts differ, so that a page
  // cannot learn the key a character at a time.
  bool matches(std::string_view candidate) const;

  // Only for writing the key into the bridge's page script.
  const std::string& reveal() const { return text_; }

 private:
  explicit BridgeKey(std::string text) : text_(std::move(text)) {}
  std::string text_;
};

}  // namespace bridge
