/*
 * Reads a PNG back as raw palette indices and colours, using libpng, so that tests can compare
 * them with what was drawn.
 */
#include "tests/PngFixtures.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace ornament::testing {

std::optional<PaletteImage> readPalettePng(const std::string& path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file) return std::nullopt;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // With no error handler of its own, libpng reports a read error by jumping back to here, which
  // turns it into an empty result.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return std::nullopt;
  }
  png_init_io(png, file.get());
  png_read_info(png, info);
  PaletteImage image;
  image.width = int(png_get_image_width(png, info));
  image.height = int(png_get_image_height(png, info));
  // Eight bits an index means one byte a pixel, which the row size below relies on.
  if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE ||
      png_get_bit_depth(png, info) != 8) {
    png_destroy_read_struct(&png, &info, nullptr);
    return std::nullopt;
  }
  png_colorp colours = nullptr;
  int count = 0;
  // The colours belong to the info structure, so they are copied before it is destroyed.
  png_get_PLTE(png, info, &colours, &count);
  for (int i = 0; i < count; ++i)
    image.palette.push_back({colours[i].red, colours[i].green, colours[i].blue});
  image.pixels.resize(std::size_t(image.width) * image.height);
  for (int row = 0; row < image.height; ++row)
    png_read_row(png, image.pixels.data() + std::size_t(row) * image.width, nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return image;
}

}  // namespace ornament::testing
