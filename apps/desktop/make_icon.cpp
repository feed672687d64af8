// make-icon: the desktop icon, made at build time from the recorder's still
// of the finished ornament (ornament-record --still, 320 x 200).
//
//   make-icon STILL.png SIZE ICON.png
//
// The icon is the middle square of the picture in its 4:3 shape (each pixel
// 1.2 times as tall as wide, as on the PC's monitor), SIZE x SIZE pixels on
// black: its nine middle rosettes, or below 64 pixels the one in the middle,
// which a few pixels can still show. Each icon pixel is the mean of many samples of the dots under it;
// at small sizes the thin lines would fade into the black, so the mean is
// brightened by a square root, which keeps black black and a full dot full.

#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kSamples = 16;  // a side's samples of one icon pixel, at most
constexpr int kLeastForNine = 64;  // pixels: the nine rosettes from this size up

struct Rgba {
  int width = 0, height = 0;
  std::vector<png_byte> pixels;
};

bool readRgba(const char* path, Rgba& image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path)) return false;
  png.format = PNG_FORMAT_RGBA;
  image.width = int(png.width);
  image.height = int(png.height);
  image.pixels.resize(PNG_IMAGE_SIZE(png));
  return png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr) != 0;
}

Rgba drawIcon(const Rgba& still, int size) {
  // In units of the screen's width, 320 across and 240 down; a rosette in
  // the middle row, left of the middle, is centred at (120, 105).
  const double scale = still.width / 320.0;
  const bool nine = size >= kLeastForNine;
  const double side = (nine ? 240 : 83) * scale;
  const double left = (nine ? 160 : 120) * scale - side / 2;
  const double top = (nine ? 120 : 105) * scale - side / 2;
  const double rowsPerUnit = still.height / (still.width * 3.0 / 4.0);
  const int samples = std::max(1, std::min(kSamples, int(std::ceil(side / size * 2))));
  Rgba icon{size, size, std::vector<png_byte>(std::size_t(4) * size * size)};
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      double sum[3] = {0, 0, 0};
      for (int sy = 0; sy < samples; ++sy)
        for (int sx = 0; sx < samples; ++sx) {
          const double u = left + (x + (sx + 0.5) / samples) * side / size;
          const double v = (top + (y + (sy + 0.5) / samples) * side / size) * rowsPerUnit;
          const int column = std::min(still.width - 1, int(u));
          const int row = std::min(still.height - 1, int(v));
          const png_byte* p = &still.pixels[4 * (std::size_t(row) * still.width + column)];
          for (int c = 0; c < 3; ++c) sum[c] += p[c];
        }
      png_byte* out = &icon.pixels[4 * (std::size_t(y) * size + x)];
      for (int c = 0; c < 3; ++c) {
        const double mean = sum[c] / (samples * samples) / 255;
        out[c] = png_byte(std::lround(255 * std::sqrt(mean)));
      }
      out[3] = 255;
    }
  return icon;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make-icon STILL.png SIZE ICON.png\n");
    return 2;
  }
  const int size = std::atoi(argv[2]);
  Rgba still;
  if (size < 1 || size > 4096 || !readRgba(argv[1], still)) {
    std::fprintf(stderr, "make-icon: cannot read %s, or SIZE is not 1 to 4096\n", argv[1]);
    return 1;
  }
  const Rgba icon = drawIcon(still, size);
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = png_uint_32(icon.width);
  png.height = png_uint_32(icon.height);
  png.format = PNG_FORMAT_RGB;
  // Opaque: written as RGB, from the RGBA rows without their alpha.
  std::vector<png_byte> rgb;
  for (std::size_t i = 0; i < icon.pixels.size(); i += 4)
    rgb.insert(rgb.end(), icon.pixels.begin() + i, icon.pixels.begin() + i + 3);
  if (!png_image_write_to_file(&png, argv[3], 0, rgb.data(), 0, nullptr)) {
    std::fprintf(stderr, "make-icon: cannot write %s: %s\n", argv[3], png.message);
    return 1;
  }
  return 0;
}
