#pragma once

#include "display/terminal/GraphicsProbe.h"

namespace ornament {

// Where the page's own pixels go on a terminal that draws images, in cells
// and the terminal's pixels. The 320 x 200 page is enlarged by whole numbers
// across and down, nearest neighbour, so every pixel stays sharp. The PC's
// monitor showed its pixels 1.2 times as tall as wide: the factors keep that
// shape (5 across, 6 down) where the pane allows, and otherwise come as near
// it as whole numbers can while filling the pane as far as they may.
struct ImagePlacement {
  int column = 0, row = 0;     // the top left cell the image starts at
  int scaleX = 0, scaleY = 0;  // 0: no room for even one pixel per pixel
  int widthPx = 0, heightPx = 0;

  bool fits() const { return scaleX > 0; }
  friend bool operator==(const ImagePlacement&, const ImagePlacement&) = default;
};

// Lays the image out on a pane of `columns` x `rows` cells of `cell` pixels,
// centred on whole cells (an image starts at a cell's corner). The last row
// stays free: an image that reached it would scroll the screen in a sixel
// terminal.
ImagePlacement layOutImage(int columns, int rows, CellSizePx cell);

}  // namespace ornament
