#include "bridge/bridge_key.hpp"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "bridge/z85.hpp"
#include "support/expected.hpp"

namespace bridge {

support::expected<BridgeKey, std::string> BridgeKey::generate() {
  std::array<std::uint8_t, 16> bytes{};
  // getentropy serves at most 256 bytes a call; 16 is one call.
  if (getentropy(bytes.data(), bytes.size()) != 0) {
    return support::unexpected(std::string(std::strerror(errno)));
  }
  auto text = z85_encode(bytes);
  bytes.fill(0);
  return BridgeKey(std::move(*text));
}

bool BridgeKey::matches(std::string_view candidate) const {
  // Length is not secret (always 20); the contents are.
  if (candidate.size() != text_.size()) {
    return false;
  }
  unsigned char difference = 0;
  for (std::size_t i = 0; i < text_.size(); ++i) {
    difference |= static_cast<unsigned char>(text_[i] ^ candidate[i]);
  }
  return difference == 0;
}

}  // namespace bridge
