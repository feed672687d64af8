#include "display/window/SharpScaler.h"

#include <algorithm>
#include <cstring>

#include "display/window/PagePixels.h"

namespace ornament {

namespace {

// p * (256 - weight) / 256 + q * weight / 256 in each channel, rounded.
std::uint32_t blend(std::uint32_t p, std::uint32_t q, int weight) {
  const std::uint32_t w = static_cast<std::uint32_t>(weight), v = 256 - w;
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
    const long at = ((2L * d + 1) * large * 256 + picturePx) / (2L * picturePx) - 128;
    const long position = std::max(0L, at);
    const long left = std::min(large - 1, position >> 8);
    const long right = std::min(large - 1, left + 1);
    Sample& s = result[static_cast<std::size_t>(d)];
    s.first = static_cast<int>(left / scale);
    s.second = static_cast<int>(right / scale);
    s.weight = s.first == s.second ? 0 : static_cast<int>(position & 255);
  }
  return result;
}

SharpScaler::Reach SharpScaler::reachOf(const std::vector<Sample>& samples, int pagePx) {
  // The samples go along the page in order, so the picture pixels that take
  // from page pixels [p, q] are those from the first whose second page pixel
  // is p or later to the last whose first is q or earlier. (A picture
  // smaller than the page takes nothing from some page pixels.)
  const int picturePx = static_cast<int>(samples.size());
  Reach reach{std::vector<int>(static_cast<std::size_t>(pagePx)),
              std::vector<int>(static_cast<std::size_t>(pagePx))};
  int d = 0;
  for (int p = 0; p < pagePx; ++p) {
    while (d < picturePx && samples[d].second < p) ++d;
    reach.first[p] = d;
  }
  d = picturePx - 1;
  for (int p = pagePx - 1; p >= 0; --p) {
    while (d >= 0 && samples[d].first > p) --d;
    reach.end[p] = d + 1;
  }
  return reach;
}

std::array<std::uint32_t, kColourCount> SharpScaler::argbByColour() {
  std::array<std::uint32_t, kColourCount> argb{};
  for (int c = 0; c < kColourCount; ++c) argb[c] = argbOf(c);
  return argb;
}

bool SharpScaler::prepare(const PictureLayout& layout) {
  if (layout == prepared_ && !across_.empty()) return false;
  across_ = samples(layout.widthPx, kScreenWidthPx, layout.scaleX);
  down_ = samples(layout.heightPx, kScreenHeightPx, layout.scaleY);
  acrossReach_ = reachOf(across_, kScreenWidthPx);
  downReach_ = reachOf(down_, kScreenHeightPx);
  rows_.resize(static_cast<std::size_t>(layout.widthPx) * kScreenHeightPx);
  prepared_ = layout;
  return true;
}

void SharpScaler::scale(const Page& page, const PictureLayout& layout, std::uint32_t* pixels,
                        int pitchPx) {
  scalePart(page, layout, PageRect{0, 0, kScreenWidthPx, kScreenHeightPx}, pixels, pitchPx);
}

SharpScaler::PictureRect SharpScaler::scalePart(const Page& page, const PictureLayout& layout,
                                                const PageRect& part, std::uint32_t* pixels,
                                                int pitchPx) {
  if (layout.empty() || part.right <= part.left || part.bottom <= part.top) return {};
  // A new layout has nothing of the old picture to keep.
  const PageRect changed = prepare(layout) ? PageRect{0, 0, kScreenWidthPx, kScreenHeightPx} : part;
  PictureRect shown;
  shown.xPx = acrossReach_.first[changed.left];
  shown.widthPx = acrossReach_.end[changed.right - 1] - shown.xPx;
  shown.yPx = downReach_.first[changed.top];
  shown.heightPx = downReach_.end[changed.bottom - 1] - shown.yPx;
  if (shown.empty()) return {};

  const std::size_t width = static_cast<std::size_t>(layout.widthPx);
  const std::size_t from = static_cast<std::size_t>(shown.xPx);
  const std::size_t to = from + static_cast<std::size_t>(shown.widthPx);
  const std::uint32_t* argb = argb_.data();
  // The changed page rows scaled across; the rows around them are as they were.
  for (int y = changed.top; y < changed.bottom; ++y) {
    const std::uint8_t* line = &page[static_cast<std::size_t>(y) * kScreenWidthPx];
    std::uint32_t* row = &rows_[y * width];
    for (std::size_t x = from; x < to; ++x) {
      const Sample& s = across_[x];
      const std::uint32_t first = argb[line[s.first] & (kColourCount - 1)];
      row[x] = s.weight ? blend(first, argb[line[s.second] & (kColourCount - 1)], s.weight) : first;
    }
  }
  pixels += static_cast<std::ptrdiff_t>(shown.yPx) * pitchPx;
  for (int y = shown.yPx; y < shown.yPx + shown.heightPx; ++y, pixels += pitchPx) {
    const Sample& s = down_[static_cast<std::size_t>(y)];
    const std::uint32_t* upper = &rows_[s.first * width];
    if (s.weight == 0) {
      std::memcpy(pixels + from, upper + from, (to - from) * sizeof *pixels);
      continue;
    }
    const std::uint32_t* lower = &rows_[s.second * width];
    for (std::size_t x = from; x < to; ++x) pixels[x] = blend(upper[x], lower[x], s.weight);
  }
  return shown;
}

}  // namespace ornament
