#include "display/terminal/TerminalPainter.h"

#include <algorithm>
#include <string>

#include "display/Palette.h"

// Last: curses.h defines macros with common names (erase, clear, move).
#include <curses.h>

namespace ornament {

TerminalPainter::TerminalPainter(CellPattern pattern, ColourDepth depth)
    : pattern_(pattern), depth_(depth) {
  setUpColours();
  layOut();
}

// Colour pair c + 1 draws PC colour c on the terminal's own background. The
// PC's background was black, as most terminals' is; keeping the terminal's
// saves sending a background colour with every change of colour, which would
// make up a third of what the picture costs.
void TerminalPainter::setUpColours() {
  if (depth_ == ColourDepth::None || !has_colors() || start_color() != OK) {
    depth_ = ColourDepth::None;
    return;
  }
  use_default_colors();
  for (int c = 0; c < kColourCount; ++c) {
    switch (depth_) {
      case ColourDepth::Direct:
        init_extended_pair(c + 1, packedRgb(kPalette[c]), -1);
        break;
      case ColourDepth::Ansi16:
        init_extended_pair(c + 1, ansiColour(c), -1);
        break;
      default:  // the bright half by the bold attribute, see putCell
        init_extended_pair(c + 1, ansiColour(c) & 7, -1);
        break;
    }
  }
}

void TerminalPainter::layOut() {
  getmaxyx(stdscr, rows_, columns_);
  picture_ = layOutTerminalPicture(columns_, rows_);
  shownCells_.clear();
  shown_ = Shown::Nothing;
  redrawWhole_ = true;
}

void TerminalPainter::paint(const Screen& screen) {
  if (redrawWhole_) clearok(curscr, TRUE);
  if (screen.mode() == ScreenMode::Text) {
    paintText(screen);
  } else if (!picture_) {
    paintTooSmall();
  } else {
    paintPicture(screen);
  }
  wnoutrefresh(stdscr);
  doupdate();
  redrawWhole_ = false;
}

void TerminalPainter::paintText(const Screen& screen) {
  erase();
  int row = 0;
  for (const std::string& line : screen.textLines()) {
    if (row >= rows_) break;
    // The PC's text screen: light grey on black.
    attr_set(A_NORMAL, static_cast<short>(depth_ == ColourDepth::None ? 0 : 8), nullptr);
    mvaddnstr(row++, 0, line.c_str(), columns_);
  }
  shown_ = Shown::Text;
  shownCells_.clear();
}

void TerminalPainter::paintTooSmall() {
  if (shown_ == Shown::TooSmall && !redrawWhole_) return;
  erase();
  const std::string message = "Enlarge the terminal to " + std::to_string(kMinTerminalColumns) +
                              "x" + std::to_string(kMinTerminalRows);
  attr_set(A_NORMAL, static_cast<short>(depth_ == ColourDepth::None ? 0 : 16), nullptr);
  const int length = static_cast<int>(message.size());
  const int row = rows_ / 2, column = std::max(0, (columns_ - length) / 2);
  // Never into the screen's last cell: ncurses reads past its line there when
  // the terminal is one column wide.
  const int room = columns_ - column - (row == rows_ - 1 ? 1 : 0);
  if (room > 0) mvaddnstr(row, column, message.c_str(), room);
  shown_ = Shown::TooSmall;
  shownCells_.clear();
}

void TerminalPainter::paintPicture(const Screen& screen) {
  const CellRect& p = *picture_;
  std::vector<Cell> cells = pictureCells(screen.visiblePixels(), p.columns, p.rows, pattern_);
  if (shown_ != Shown::Picture || shownCells_.size() != cells.size()) {
    erase();
    shownCells_.assign(cells.size(), Cell{});
  }
  for (std::size_t i : planCellUpdate(shownCells_, cells, p.columns))
    putCell(p.top + static_cast<int>(i) / p.columns, p.left + static_cast<int>(i) % p.columns,
            cells[i]);
  shownCells_ = std::move(cells);
  shown_ = Shown::Picture;
}

void TerminalPainter::putCell(int row, int column, Cell cell) {
  const wchar_t glyph[2] = {static_cast<wchar_t>(cellCharacter(cell, pattern_)), L'\0'};
  attr_t attributes = A_NORMAL;
  short pair = 0;
  if (depth_ != ColourDepth::None) {
    pair = static_cast<short>(cell.colour + 1);
    if (depth_ == ColourDepth::Ansi8 && cell.colour >= 8) attributes = A_BOLD;
  }
  cchar_t character;
  setcchar(&character, glyph, attributes, pair, nullptr);
  mvadd_wch(row, column, &character);
}

}  // namespace ornament
