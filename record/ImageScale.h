#pragma once

#include <cstdint>
#include <vector>

#include "display/Screen.h"

namespace ornament {

// A picture in the 16 standard colours: a colour index per pixel, row by row.
struct IndexedImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
  friend bool operator==(const IndexedImage&, const IndexedImage&) = default;
};

// How a shared image is enlarged: each screen pixel becomes `factor` pixels
// wide and as many tall, or, with the 4:3 correction, 6/5 of that tall, as
// the monitor showed its 200 lines over the height of a 4:3 picture.
struct ImageScale {
  int factor = 1;
  bool aspect = false;

  int width() const { return kScreenWidthPx * factor; }
  int height() const {
    return aspect ? kScreenHeightPx * 6 * factor / 5 : kScreenHeightPx * factor;
  }
  // The screen row that image row `row` shows. With the correction a screen
  // row spans 6N/5 image rows: exactly 6 when N is 5, otherwise rows repeat
  // in a pattern that returns every 5 screen rows.
  int screenRow(int row) const { return aspect ? row * 5 / (6 * factor) : row / factor; }
};

// The page enlarged with sharp pixels: every image pixel takes the colour of
// the one screen pixel under it.
IndexedImage scalePage(const Page& page, ImageScale scale);

}  // namespace ornament
