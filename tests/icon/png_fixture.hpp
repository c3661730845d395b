// Small PNG helpers for the icon tests, on libpng's simplified API.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace icon_test {

struct RgbaImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<unsigned char> pixels;  // RGBA, straight alpha, top row first
};

// Decodes any PNG to 8-bit RGBA; nullopt when the file is not a readable PNG.
std::optional<RgbaImage> read_png_rgba(const std::filesystem::path& path);

// Writes `pixels` (laid out as `format`, one of libpng's PNG_FORMAT_* values)
// as a PNG file. With a colour map, `pixels` holds indices into `colormap`.
bool write_png(const std::filesystem::path& path, std::uint32_t width, std::uint32_t height,
               std::uint32_t format, const std::vector<unsigned char>& pixels,
               const std::vector<unsigned char>& colormap = {});

}  // namespace icon_test
