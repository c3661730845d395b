// The default window icon: 32x32 RGBA pixels decoded from icons/32x32.png at
// build time and embedded in the executable.
#pragma once

#include <cstddef>
#include <span>

namespace config {

extern const unsigned char window_icon_rgba[4096];

struct WindowIcon {
  int width = 32;
  int height = 32;
  // Refers to the embedded bytes; never copied.
  std::span<const unsigned char> rgba;
};

}  // namespace config
