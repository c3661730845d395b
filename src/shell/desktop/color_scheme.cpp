/*
 * Turns the portal's number into a preference and settles dark or light from it, falling back on
 * the toolkit whenever the portal gives no definite answer.
 */
#include "shell/desktop/color_scheme.hpp"

#include <cstdint>
#include <optional>

namespace shell::desktop {

ColorScheme color_scheme_from_portal(std::uint32_t value) {
  switch (value) {
    case 1:
      return ColorScheme::prefer_dark;
    case 2:
      return ColorScheme::prefer_light;
    default:
      // Takes 0 as well as, say, 7, so either ends in the toolkit's choice.
      return ColorScheme::no_preference;
  }
}

bool appearance_is_dark(std::optional<ColorScheme> portal, bool toolkit_dark) {
  if (!portal) return toolkit_dark;
  switch (*portal) {
    case ColorScheme::prefer_dark:
      return true;
    case ColorScheme::prefer_light:
      return false;
    case ColorScheme::no_preference:
      break;
  }
  return toolkit_dark;
}

}  // namespace shell::desktop
