/*
 * Both helpers drive one png_image struct through libpng, which keeps size, format and decoder
 * state there between calls. Failure comes back as an empty optional or false.
 */
#include "icon/png_fixture.hpp"

#include <png.h>

namespace icon_test {

std::optional<RgbaImage> read_png_rgba(const std::filesystem::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
  // Set after the header is read, which fills in the file's own format. It makes libpng convert to
  // RGBA, and PNG_IMAGE_SIZE below then counts four bytes per pixel.
  image.format = PNG_FORMAT_RGBA;
  RgbaImage result{image.width, image.height, std::vector<unsigned char>(PNG_IMAGE_SIZE(image))};
  if (!png_image_finish_read(&image, nullptr, result.pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  return result;
}

bool write_png(const std::filesystem::path& path, std::uint32_t width, std::uint32_t height,
               std::uint32_t format, const std::vector<unsigned char>& pixels,
               const std::vector<unsigned char>& colormap) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = format;
  if (format & PNG_FORMAT_FLAG_COLORMAP) {
    // The map is flat bytes, so 12 bytes of RGBA make 3 entries.
    image.colormap_entries =
        static_cast<png_uint_32>(colormap.size() / PNG_IMAGE_SAMPLE_CHANNELS(format));
  }
  const bool ok = png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0,
                                          colormap.empty() ? nullptr : colormap.data()) != 0;
  png_image_free(&image);
  return ok;
}

}  // namespace icon_test
