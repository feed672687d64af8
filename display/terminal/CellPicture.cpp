#include "display/terminal/CellPicture.h"

#include <algorithm>
#include <array>

namespace ornament {

namespace {

// Nearest whole number to a / b, for positive a and b.
int nearest(int a, int b) {
  return (2 * a + b) / (2 * b);
}

// The pixels [first, last) that dot `dot` of `dots` covers along an axis of
// `pixels` pixels. Scaling down, the dots share the pixels out exactly, so
// every pixel belongs to one dot; scaling up, a dot shows the pixel under it.
struct Span {
  int first, last;
};
Span dotSpan(int dot, int dots, int pixels) {
  const int first = dot * pixels / dots;
  const int last = (dot + 1) * pixels / dots;
  return {first, last > first ? last : first + 1};
}

// The bit of dot (across, down) in a cell of the pattern.
std::uint8_t dotBit(CellPattern pattern, int across, int down) {
  if (pattern != CellPattern::Braille) return static_cast<std::uint8_t>(1u << down);
  // Unicode numbers the braille dots down the left column, then the right,
  // and added the fourth row (dots 7 and 8) later, as bits 6 and 7.
  if (down == 3) return static_cast<std::uint8_t>(across == 0 ? 0x40 : 0x80);
  return static_cast<std::uint8_t>(1u << (down + 3 * across));
}

}  // namespace

CellPattern chooseCellPattern(std::string_view codeset, std::string_view term) {
  if (codeset != "UTF-8") return CellPattern::Ascii;
  return term == "linux" || term.starts_with("linux-") ? CellPattern::HalfBlock
                                                       : CellPattern::Braille;
}

std::optional<CellRect> layOutTerminalPicture(int terminalColumns, int terminalRows) {
  if (terminalColumns < kMinTerminalColumns || terminalRows < kMinTerminalRows) return std::nullopt;
  int columns = nearest(terminalRows * 8, 3);
  int rows = terminalRows;
  if (columns > terminalColumns) {
    columns = terminalColumns;
    rows = std::min(terminalRows, nearest(terminalColumns * 3, 8));
  }
  return CellRect{(terminalColumns - columns) / 2, (terminalRows - rows) / 2, columns, rows};
}

std::vector<Cell> pictureCells(const Page& pixels, int columns, int rows, CellPattern pattern) {
  const int across = dotsAcrossCell(pattern), down = dotsDownCell(pattern);
  const int dotColumns = columns * across, dotRows = rows * down;
  std::vector<Span> xSpans(dotColumns), ySpans(dotRows);
  for (int d = 0; d < dotColumns; ++d) xSpans[d] = dotSpan(d, dotColumns, kScreenWidthPx);
  for (int d = 0; d < dotRows; ++d) ySpans[d] = dotSpan(d, dotRows, kScreenHeightPx);

  std::vector<Cell> cells(static_cast<std::size_t>(columns) * rows);
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      std::array<int, kColourCount> litPixels{};
      std::uint8_t dots = 0;
      for (int j = 0; j < down; ++j) {
        const Span ys = ySpans[row * down + j];
        for (int i = 0; i < across; ++i) {
          const Span xs = xSpans[column * across + i];
          bool lit = false;
          for (int y = ys.first; y < ys.last; ++y) {
            const std::uint8_t* line = &pixels[y * kScreenWidthPx];
            for (int x = xs.first; x < xs.last; ++x) {
              if (line[x] == 0) continue;
              lit = true;
              ++litPixels[line[x] & 15];
            }
          }
          if (lit) dots |= dotBit(pattern, i, j);
        }
      }
      Cell& cell = cells[row * columns + column];
      cell.dots = dots;
      for (int c = 1; c < kColourCount; ++c)
        if (litPixels[c] > litPixels[cell.colour]) cell.colour = static_cast<std::uint8_t>(c);
    }
  }
  return cells;
}

char32_t cellCharacter(Cell cell, CellPattern pattern) {
  if (cell.dots == 0) return U' ';
  switch (pattern) {
    case CellPattern::Braille:
      return U'\u2800' + cell.dots;
    case CellPattern::HalfBlock:
      return cell.dots == 1 ? U'\u2580' : cell.dots == 2 ? U'\u2584' : U'\u2588';
    case CellPattern::Ascii:
      return cell.dots == 1 ? U'\'' : cell.dots == 2 ? U'.' : U':';
  }
  return U' ';
}

}  // namespace ornament
