/*
 * Scales a page using two tables that say which page pixels each picture column and row mixes.
 * scale() has prepare() rebuild them through samples() when the layout changes, stretches the page
 * rows across into rows_, then mixes those rows down into the caller's buffer. Tables and rows_
 * persist between calls, so one object cannot serve two threads at once.
 */
#include "display/window/SharpScaler.h"

#include <algorithm>
#include <cstring>

#include "display/window/PagePixels.h"

namespace ornament {

namespace {

// p * (256 - weight) / 256 + q * weight / 256 in each channel, rounded.
std::uint32_t blend(std::uint32_t p, std::uint32_t q, int weight) {
  const std::uint32_t w = static_cast<std::uint32_t>(weight), v = 256 - w;
  // Red and blue are weighted together in one word: each sum with its rounding half is at most 255
  // * 256 + 128 = 65408, so neither spills into the other or past 32 bits.
  const std::uint32_t redBlue =
      ((p & 0xFF00FFu) * v + (q & 0xFF00FFu) * w + 0x800080u) >> 8 & 0xFF00FFu;
  const std::uint32_t green = ((p & 0xFF00u) * v + (q & 0xFF00u) * w + 0x8000u) >> 8 & 0xFF00u;
  return 0xFF000000u | redBlue | green;
}

}  // namespace

std::vector<SharpScaler::Sample> SharpScaler::samples(int picturePx, int pagePx, int scale) {
  // The intermediate image's pixels; a picture pixel's centre d + 1/2 lies
  // at (d + 1/2) * large / picture in it, between the centres of the two
  // pixels either side, in 256ths.
  const long large = static_cast<long>(pagePx) * scale;
  std::vector<Sample> result(static_cast<std::size_t>(std::max(0, picturePx)));
  for (int d = 0; d < picturePx; ++d) {
    // Adding picturePx, half the divisor, rounds to nearest. With 320 page pixels, scale 2 and an
    // 800-pixel picture, d = 2 gives 512 - 128 = 384: left 1, right 2, hence page pixels 0 and 1
    // at weight 128.
    const long at = ((2L * d + 1) * large * 256 + picturePx) / (2L * picturePx) - 128;
    const long position = std::max(0L, at);
    const long left = std::min(large - 1, position >> 8);
    const long right = std::min(large - 1, left + 1);
    Sample& s = result[static_cast<std::size_t>(d)];
    s.first = static_cast<int>(left / scale);
    s.second = static_cast<int>(right / scale);
    // Neighbours inside the same page pixel need no mixing; weight 0 lets scale() take the colour
    // or the whole row as it is.
    s.weight = s.first == s.second ? 0 : static_cast<int>(position & 255);
  }
  return result;
}

void SharpScaler::prepare(const PictureLayout& layout) {
  if (layout == prepared_ && !across_.empty()) return;
  across_ = samples(layout.widthPx, kScreenWidthPx, layout.scaleX);
  down_ = samples(layout.heightPx, kScreenHeightPx, layout.scaleY);
  rows_.resize(static_cast<std::size_t>(layout.widthPx) * kScreenHeightPx);
  prepared_ = layout;
}

void SharpScaler::scale(const Page& page, const PictureLayout& layout, std::uint32_t* pixels,
                        int pitchPx) {
  if (layout.empty()) return;
  prepare(layout);
  const std::size_t width = static_cast<std::size_t>(layout.widthPx);
  std::uint32_t argb[kColourCount];
  for (int c = 0; c < kColourCount; ++c) argb[c] = argbOf(c);
  for (int y = 0; y < kScreenHeightPx; ++y) {
    const std::uint8_t* line = &page[static_cast<std::size_t>(y) * kScreenWidthPx];
    std::uint32_t* row = &rows_[y * width];
    for (std::size_t x = 0; x < width; ++x) {
      const Sample& s = across_[x];
      const std::uint32_t first = argb[line[s.first] & (kColourCount - 1)];
      row[x] = s.weight ? blend(first, argb[line[s.second] & (kColourCount - 1)], s.weight) : first;
    }
  }
  for (int y = 0; y < layout.heightPx; ++y, pixels += pitchPx) {
    const Sample& s = down_[static_cast<std::size_t>(y)];
    const std::uint32_t* upper = &rows_[s.first * width];
    if (s.weight == 0) {
      std::memcpy(pixels, upper, width * sizeof *pixels);
      continue;
    }
    const std::uint32_t* lower = &rows_[s.second * width];
    for (std::size_t x = 0; x < width; ++x) pixels[x] = blend(upper[x], lower[x], s.weight);
  }
}

}  // namespace ornament
