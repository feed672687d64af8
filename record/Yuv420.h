#pragma once

#include <cstdint>
#include <vector>

#include "record/ImageScale.h"

namespace ornament {

// A picture as video stores it: brightness for every pixel, colour for each
// 2 x 2 block (4:2:0), limited range, BT.709.
struct Yuv420Image {
  int width = 0, height = 0;  // even
  std::vector<std::uint8_t> y, u, v;
};

struct YuvColour {
  double y, u, v;
};
// A standard colour in limited-range BT.709, not yet rounded.
YuvColour toYuv(int colour);

// Converts with each block's colour the brightness-weighted mean of its
// pixels' colours. A plain mean would mix a lone dot's colour with the black
// around it into a grey or brown smudge; weighted, the black (no weight)
// would take on the dot's full colour, a halo up to 187 of 255 bright. So
// where a block holds black, its colour is the dot's hue only as strong as
// keeps the black pixels, decoded, under 40 in every channel: the dot a
// little paler at its edge, the black black. Where each screen pixel covers
// whole blocks (the default video) no block mixes them.
Yuv420Image toYuv420(const IndexedImage& image);

}  // namespace ornament
