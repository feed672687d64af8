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

namespace {

bool differs(const Cell& a, const Cell& b) {
  return a.dots != b.dots || (a.dots != 0 && a.colour != b.colour);
}

// Phase 1: the columns of a row whose cells must be written. Every other cell
// is kept as the terminal shows it, colour and all.
void findChanges(const Cell* before, Cell* line, int columns, std::vector<int>& written) {
  written.clear();
  for (int column = 0; column < columns; ++column) {
    if (differs(line[column], before[column])) {
      written.push_back(column);
    } else {
      line[column] = before[column];
    }
  }
}

// Phase 2: blank cells being written run in the colour of the lit one before
// them (or after, at the row's start), so that colour changes are few.
void recolourBlanks(const Cell* before, Cell* line, const std::vector<int>& written) {
  int run = -1;
  for (int column : written)
    if (line[column].dots != 0) {
      run = line[column].colour;
      break;
    }
  for (int column : written) {
    if (line[column].dots != 0) {
      run = line[column].colour;
    } else if (run >= 0) {
      line[column].colour = static_cast<std::uint8_t>(run);
    } else {
      line[column].colour = before[column].colour;  // nothing lit in this row
    }
  }
}

// Phase 3: the writes of a row, in order, with short gaps between written
// cells of one colour filled in, as rewriting a few cells costs less than
// moving the cursor past them.
void fillGaps(Cell* line, const std::vector<int>& written, std::size_t rowStart,
              std::vector<std::size_t>& writes) {
  for (std::size_t k = 0; k < written.size(); ++k) {
    const int from = written[k];
    writes.push_back(rowStart + from);
    if (k + 1 == written.size()) break;
    const int to = written[k + 1];
    const std::uint8_t colour = line[from].colour;
    if (to - from - 1 > kMaxFilledGap || line[to].colour != colour) continue;
    bool fillable = true;
    for (int c = from + 1; c < to && fillable; ++c)
      fillable = line[c].dots == 0 || line[c].colour == colour;
    if (!fillable) continue;
    for (int c = from + 1; c < to; ++c) {
      if (line[c].colour == colour) continue;
      line[c].colour = colour;
      writes.push_back(rowStart + c);
    }
  }
}

}  // namespace

std::vector<std::size_t> planCellUpdate(const std::vector<Cell>& shown, std::vector<Cell>& wanted,
                                        int columns) {
  std::vector<std::size_t> writes;
  std::vector<int> written;  // columns of this row that must be written
  const int rows = columns > 0 ? static_cast<int>(wanted.size()) / columns : 0;
  for (int row = 0; row < rows; ++row) {
    const std::size_t rowStart = static_cast<std::size_t>(row) * columns;
    Cell* line = &wanted[rowStart];
    const Cell* before = &shown[rowStart];
    findChanges(before, line, columns, written);
    if (written.empty()) continue;
    recolourBlanks(before, line, written);
    fillGaps(line, written, rowStart, writes);
  }
  return writes;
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
