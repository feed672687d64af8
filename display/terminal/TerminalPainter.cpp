#include "display/terminal/TerminalPainter.h"

#include <algorithm>
#include <string>

#include "display/Palette.h"
#include "display/terminal/TerminalInfo.h"

// Last: curses.h defines macros with common names (erase, clear, move).
#include <curses.h>

namespace ornament {

TerminalPainter::TerminalPainter(std::function<std::string()> takeCursesOutput, CellPattern pattern,
                                 ColourDepth depth)
    : takeCursesOutput_(std::move(takeCursesOutput)), pattern_(pattern), depth_(depth) {
  setUpColours();
  setUpCodes();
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

// The picture is written by the painter itself, which knows where the cells
// of each colour lie and so sends fewer bytes than ncurses' general update;
// ncurses' colour pairs are for the text. The codes come from terminfo.
void TerminalPainter::setUpCodes() {
  TerminalCapabilities terminal;
  const std::string cup = terminfoString("cup");
  terminal.cursorTo = [cup](int row, int column) { return terminfoBytes(cup, row, column); };
  const std::string cuf = terminfoString("cuf"), cuf1 = terminfoBytes("cuf1");
  if (!cuf.empty()) {
    terminal.cursorRight = [cuf, cuf1](int cells) {
      return cells == 1 && !cuf1.empty() ? cuf1 : terminfoBytes(cuf, cells);
    };
  }
  terminal.normal = terminfoBytes("sgr0");
  terminal.bold = terminfoBytes("bold");
  if (const std::string setaf = terminfoString("setaf"); !setaf.empty())
    terminal.foreground = [setaf](int colour) { return terminfoBytes(setaf, colour); };
  codes_ = terminalCodes(terminal, depth_);
}

void TerminalPainter::layOut() {
  getmaxyx(stdscr, rows_, columns_);
  picture_ = layOutTerminalPicture(columns_, rows_);
  shownCells_.clear();
  shown_ = Shown::Nothing;
  redrawWhole_ = true;
}

std::string TerminalPainter::paint(const Screen& screen) {
  const bool picture = screen.mode() != ScreenMode::Text && picture_;
  // ncurses does not know the picture, which is written past it: it takes
  // the screen for blank. Whatever replaces the picture clears the screen
  // first, and so does a new picture, which then starts from a blank screen
  // with the cursor at the top left.
  const bool newPicture = picture && (shown_ != Shown::Picture || redrawWhole_);
  if (redrawWhole_ || newPicture || (shown_ == Shown::Picture && !picture)) clearok(curscr, TRUE);
  if (screen.mode() == ScreenMode::Text) {
    paintText(screen);
  } else if (!picture_) {
    paintTooSmall();
  } else {
    paintPicture(screen, newPicture);
  }
  // One synchronised update (DEC private mode 2026) per frame: a terminal
  // that knows it shows the frame only once it is whole; others ignore it.
  // ncurses' part comes first, then the picture's own bytes.
  std::string frame = "\x1b[?2026h" + takeCursesOutput_();
  wnoutrefresh(stdscr);
  doupdate();
  frame += takeCursesOutput_();
  frame += pictureBytes_;
  pictureBytes_.clear();
  frame += "\x1b[?2026l";
  redrawWhole_ = false;
  return frame;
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

void TerminalPainter::paintPicture(const Screen& screen, bool onBlankScreen) {
  const CellRect& p = *picture_;
  std::vector<Cell> cells = pictureCells(screen.visiblePixels(), p.columns, p.rows, pattern_);
  if (depth_ == ColourDepth::None)
    for (Cell& cell : cells) cell.colour = 0;  // all lit cells look alike
  if (onBlankScreen || shownCells_.size() != cells.size()) {
    erase();
    shownCells_.assign(cells.size(), Cell{});
  }
  pictureBytes_ = cellUpdateBytes(shownCells_, cells, p, pattern_, codes_);
  shown_ = Shown::Picture;
}

}  // namespace ornament
