// Whether the window and the page take the dark appearance, from what the
// desktop says. The freedesktop Settings portal carries the user's choice
// as a number; without a portal the toolkit's own settings stand.
#pragma once

#include <cstdint>
#include <optional>

namespace shell::desktop {

enum class ColorScheme { no_preference, prefer_dark, prefer_light };

// The portal's `color-scheme` value. Values the portal does not define are
// read as no preference, as the portal's own documentation asks of clients.
ColorScheme color_scheme_from_portal(std::uint32_t value);

// `portal` is absent when no portal answered. With no portal or no
// preference, the toolkit's own choice (`toolkit_dark`, read before this
// program changed anything) holds.
bool appearance_is_dark(std::optional<ColorScheme> portal, bool toolkit_dark);

}  // namespace shell::desktop
