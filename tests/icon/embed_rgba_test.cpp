// The window icon as the program carries it: the source that vel_embed_rgba
// generated from icons/32x32.png, compiled and linked like any other.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>

#include "icon/png_fixture.hpp"

namespace icon_test {
extern const unsigned char window_icon_rgba[4096];
extern const std::size_t window_icon_rgba_width;
extern const std::size_t window_icon_rgba_height;
}  // namespace icon_test

namespace {

TEST(EmbedRgba, WindowIconHoldsTheDecodedPixelsOfThePng) {
  const auto png =
      icon_test::read_png_rgba(std::filesystem::path(VEL_SOURCE_DIR) / "icons/32x32.png");
  ASSERT_TRUE(png.has_value());
  ASSERT_EQ(png->width, 32u);
  ASSERT_EQ(png->height, 32u);
  ASSERT_EQ(png->pixels.size(), sizeof icon_test::window_icon_rgba);

  EXPECT_EQ(icon_test::window_icon_rgba_width, 32u);
  EXPECT_EQ(icon_test::window_icon_rgba_height, 32u);
  // Whole-array comparison, then the first differing byte for a readable failure.
  const std::vector<unsigned char> embedded(std::begin(icon_test::window_icon_rgba),
                                            std::end(icon_test::window_icon_rgba));
  for (std::size_t i = 0; i < embedded.size(); ++i) {
    ASSERT_EQ(static_cast<int>(embedded[i]), static_cast<int>(png->pixels[i]))
        << "byte " << i << " (pixel " << i / 4 << ", channel " << i % 4 << ")";
  }
}

TEST(EmbedRgba, WindowIconIsTheRenderedArtwork) {
  // The artwork is a rounded tile: the top-left pixel lies outside the corner
  // and is fully transparent, the centre is opaque. A blank, flipped or
  // channel-swapped image would fail at least one of these.
  const unsigned char* first = icon_test::window_icon_rgba;
  EXPECT_EQ(first[3], 0) << "top-left pixel should be transparent";
  const unsigned char* centre = icon_test::window_icon_rgba + (16 * 32 + 16) * 4;
  EXPECT_EQ(centre[3], 255) << "centre pixel should be opaque";
  // The top-left of the tile (inside the corner) is violet: more blue than green.
  const unsigned char* tile = icon_test::window_icon_rgba + (4 * 32 + 4) * 4;
  EXPECT_EQ(tile[3], 255);
  EXPECT_GT(tile[2], tile[1]);
}

}  // namespace
