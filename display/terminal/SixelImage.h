#pragma once

#include <string>

#include "display/PageSet.h"

namespace ornament {

// The page as one sixel image, enlarged `scaleX` across and `scaleY` down,
// drawn from the cursor's cell: a DCS string that a sixel terminal (a VT340,
// xterm as one, foot, mlterm, WezTerm) draws at the cursor.
//
// Pixels are square (raster attributes 1:1). Every pixel is painted, black
// too, and bits a band leaves unset stay as they were (P2 = 1), so the last
// band's rows below the image do not blank the cells under it. Colours are
// given, as sixel must, in percent of full: 0x55 becomes 33 %, 0xAA 67 %,
// and a terminal with 8-bit channels shows them as 0x54 and 0xAB. Only the
// colours a page uses are defined.
std::string sixelImage(const Page& page, int scaleX, int scaleY);

}  // namespace ornament
