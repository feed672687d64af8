#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "display/Screen.h"

namespace ornament {

// How a terminal cell shows the picture: as a block of dots, each dot either
// lit (in the cell's one colour) or dark.
enum class CellPattern {
  Braille,    // 2 x 4 dots: U+2800..U+28FF, the finest a text cell offers
  HalfBlock,  // 1 x 2 dots: the upper and lower half blocks of the PC's own font
  Ascii,      // 1 x 2 dots: ' . : for terminals that only have ASCII
};

// The pattern for a terminal, from its locale's character set (nl_langinfo's
// CODESET) and its $TERM. Braille needs UTF-8 and a font with the braille
// block, which the Linux console's fonts lack; they do have the PC's half
// blocks.
CellPattern chooseCellPattern(std::string_view codeset, std::string_view term);

inline int dotsAcrossCell(CellPattern p) {
  return p == CellPattern::Braille ? 2 : 1;
}
inline int dotsDownCell(CellPattern p) {
  return p == CellPattern::Braille ? 4 : 2;
}

// Where the picture lies on the terminal, in cells: its top-left cell and its
// size. Cell coordinates count from the terminal's top-left corner.
struct CellRect {
  int left, top, columns, rows;
  friend bool operator==(const CellRect&, const CellRect&) = default;
};

// The smallest terminal that gets a picture; below it, a message.
inline constexpr int kMinTerminalColumns = 40;
inline constexpr int kMinTerminalRows = 12;

// The largest 4:3 rectangle a terminal of this many cells holds, centred.
// A PC's 320 x 200 pixels are 1.2 times as tall as wide, so the picture is
// 320 x 240 square units: 4:3. A terminal cell is about twice as tall as it is
// wide, so 4:3 on the glass is 8:3 in cells. Empty when the terminal is
// smaller than kMinTerminalColumns x kMinTerminalRows.
std::optional<CellRect> layOutTerminalPicture(int terminalColumns, int terminalRows);

// One cell of the picture: which of its dots are lit, and in which colour.
// For Braille the dot bits are Unicode's (bits 0-2 the left column's upper
// three dots, 3-5 the right column's, 6 and 7 the bottom row); for the 1 x 2
// patterns bit 0 is the upper dot and bit 1 the lower. A cell with no dot lit
// has colour 0.
struct Cell {
  std::uint8_t dots = 0;
  std::uint8_t colour = 0;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// Maps the 320 x 200 pixels onto columns x rows cells, row by row. Each dot
// covers its share of the picture; it is lit when any pixel of its share is
// lit (not colour 0), so a thin stroke never vanishes when the picture is
// scaled down. A cell takes the colour that most of its lit pixels have, the
// lower colour number winning a tie.
std::vector<Cell> pictureCells(const Page& pixels, int columns, int rows, CellPattern pattern);

// The character that shows a cell (a space when no dot is lit).
char32_t cellCharacter(Cell cell, CellPattern pattern);

}  // namespace ornament
