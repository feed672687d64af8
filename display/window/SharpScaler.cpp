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

// Copies a row's columns [from, to): a few dozen pixels at a time, in the
// loop itself rather than through memcpy, whose call costs as much here.
void copySpan(std::uint32_t* out, const std::uint32_t* in, int from, int to) {
  for (int x = from; x < to; ++x) out[x] = in[x];
}

// Blends two rows into a third over columns [from, to).
void blendSpan(std::uint32_t* out, const std::uint32_t* upper, const std::uint32_t* lower, int from,
               int to, int weight) {
  for (int x = from; x < to; ++x) out[x] = blend(upper[x], lower[x], weight);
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
  PageDamage all;
  scaleChanged(page, layout, all, pixels, pitchPx);
}

std::vector<SharpScaler::PictureRect> SharpScaler::scaleChanged(const Page& page,
                                                                const PictureLayout& layout,
                                                                const PageDamage& damage,
                                                                std::uint32_t* pixels, int pitchPx,
                                                                std::vector<RowSpan>* written) {
  std::vector<PictureRect> bands;
  if (layout.empty()) return bands;
  // A new layout has nothing of the old picture to keep.
  const bool whole = prepare(layout) || damage.all();
  remade_.resize(kScreenHeightPx);
  for (int y = 0; y < kScreenHeightPx; ++y) {
    runs_.clear();
    if (whole) {
      runs_.push_back(PageDamage::Run{0, kScreenWidthPx});
    } else {
      damage.appendRuns(y, runs_);
    }
    scaleRowAcross(page, y, runs_);
  }
  scaleDown(pixels, pitchPx, bands, written);
  return bands;
}

void SharpScaler::scaleRowAcross(const Page& page, int y,
                                 const std::vector<PageDamage::Run>& runs) {
  std::vector<Span>& remade = remade_[static_cast<std::size_t>(y)];
  remade.clear();
  const std::size_t width = static_cast<std::size_t>(prepared_.widthPx);
  const std::uint8_t* line = &page[static_cast<std::size_t>(y) * kScreenWidthPx];
  std::uint32_t* row = &rows_[y * width];
  for (const PageDamage::Run& run : runs) {
    int from = acrossReach_.first[run.left];
    const int to = acrossReach_.end[run.right - 1];
    // Runs whose picture columns touch are one span: made once.
    if (!remade.empty() && remade.back().right >= from) from = remade.back().right;
    if (from >= to) continue;
    for (int x = from; x < to; ++x) {
      const Sample& s = across_[static_cast<std::size_t>(x)];
      const std::uint32_t first = argb_[line[s.first] & (kColourCount - 1)];
      row[x] =
          s.weight ? blend(first, argb_[line[s.second] & (kColourCount - 1)], s.weight) : first;
    }
    if (!remade.empty() && remade.back().right == from) {
      remade.back().right = to;
    } else {
      remade.push_back(Span{from, to});
    }
  }
}

void SharpScaler::scaleDown(std::uint32_t* pixels, int pitchPx, std::vector<PictureRect>& bands,
                            std::vector<RowSpan>* written) {
  const std::size_t width = static_cast<std::size_t>(prepared_.widthPx);
  struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
  };
  std::vector<Box> boxes(kScreenHeightPx / kBandHeightPx + 1);
  for (int y = 0; y < prepared_.heightPx; ++y, pixels += pitchPx) {
    const Sample& s = down_[static_cast<std::size_t>(y)];
    const std::vector<Span>& upperSpans = remade_[static_cast<std::size_t>(s.first)];
    const std::vector<Span>* lowerSpans =
        s.weight ? &remade_[static_cast<std::size_t>(s.second)] : nullptr;
    if (upperSpans.empty() && (!lowerSpans || lowerSpans->empty())) continue;
    // The columns remade in either page row that this row takes from.
    const std::vector<Span>* spans = &upperSpans;
    if (lowerSpans && !lowerSpans->empty()) {
      both_.clear();
      std::merge(upperSpans.begin(), upperSpans.end(), lowerSpans->begin(), lowerSpans->end(),
                 std::back_inserter(both_),
                 [](const Span& a, const Span& b) { return a.left < b.left; });
      std::size_t kept = 0;
      for (const Span& span : both_) {
        if (kept > 0 && both_[kept - 1].right >= span.left) {
          both_[kept - 1].right = std::max(both_[kept - 1].right, span.right);
        } else {
          both_[kept++] = span;
        }
      }
      both_.resize(kept);
      spans = &both_;
    }
    const std::uint32_t* upper = &rows_[s.first * width];
    const std::uint32_t* lower = &rows_[s.second * width];
    for (const Span& span : *spans) {
      if (s.weight == 0) {
        copySpan(pixels, upper, span.left, span.right);
      } else {
        blendSpan(pixels, upper, lower, span.left, span.right, s.weight);
      }
      if (written) written->push_back(RowSpan{y, span.left, span.right});
    }
    Box& box = boxes[static_cast<std::size_t>(s.first / kBandHeightPx)];
    if (box.right == 0) box = Box{spans->front().left, y, spans->back().right, y + 1};
    box.left = std::min(box.left, spans->front().left);
    box.right = std::max(box.right, spans->back().right);
    box.bottom = y + 1;
  }
  for (const Box& box : boxes)
    if (box.right > box.left)
      bands.push_back(PictureRect{box.left, box.top, box.right - box.left, box.bottom - box.top});
}

}  // namespace ornament
