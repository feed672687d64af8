#pragma once

#include <cstdint>
#include <vector>

#include "display/Screen.h"
#include "display/window/WindowLayout.h"

namespace ornament {

// The two passes of PictureLayout done at once on the CPU, for a renderer
// that has no GPU behind it: the page blown up by whole numbers with nearest
// neighbour, then brought to the picture's size with linear filtering, each
// pixel sampled at its centre. Every window pixel blends at most two page
// pixels across and two down, so it is computed from the page directly, and
// rows that come from one page row are copied. The result is the picture's
// pixels, 0xAARRGGBB, opaque.
class SharpScaler {
 public:
  // Writes the picture of `layout` for `page` into `pixels`: heightPx rows,
  // each `pitchPx` pixels apart (at least widthPx).
  void scale(const Page& page, const PictureLayout& layout, std::uint32_t* pixels, int pitchPx);

 private:
  // Where a picture pixel takes its colour from, along one axis: page
  // pixels `first` and `second`, the second weighing `weight` / 256.
  struct Sample {
    int first, second, weight;
  };
  static std::vector<Sample> samples(int picturePx, int pagePx, int scale);
  void prepare(const PictureLayout& layout);

  PictureLayout prepared_{};
  std::vector<Sample> across_, down_;
  std::vector<std::uint32_t> rows_;  // each page row scaled across
};

}  // namespace ornament
