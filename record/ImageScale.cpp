#include "record/ImageScale.h"

#include <algorithm>

namespace ornament {

IndexedImage scalePage(const Page& page, ImageScale scale) {
  IndexedImage image{scale.width(), scale.height(), {}};
  image.pixels.resize(std::size_t(image.width) * image.height);
  std::uint8_t* out = image.pixels.data();
  for (int row = 0; row < image.height; ++row, out += image.width) {
    const int screenRow = scale.screenRow(row);
    // A row that shows the same screen row as the one above is its copy.
    if (row > 0 && scale.screenRow(row - 1) == screenRow) {
      std::copy(out - image.width, out, out);
      continue;
    }
    const std::uint8_t* in = page.data() + screenRow * kScreenWidthPx;
    for (int x = 0; x < kScreenWidthPx; ++x)
      std::fill_n(out + x * scale.factor, scale.factor, in[x]);
  }
  return image;
}

}  // namespace ornament
