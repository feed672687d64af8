#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "display/Screen.h"
#include "display/terminal/CellPicture.h"
#include "display/terminal/CellWriter.h"
#include "display/terminal/TerminalColours.h"

namespace ornament {

// Paints the Screen on the terminal ncurses has open: the text screen as
// text, the graphics screen as a 4:3 picture of braille (or block, or ASCII)
// cells, largest that fits, centred, or a request to enlarge the terminal.
// ncurses draws the text; the picture's cells the painter writes itself,
// only those that changed, in as few bytes as it can (see cellUpdateBytes).
// Each paint gives the frame's bytes, ncurses' and its own, for the caller to
// send.
class TerminalPainter {
 public:
  // Paints on ncurses' current screen; `takeCursesOutput` gives what ncurses
  // wrote since it was last asked (see CursesCapture).
  TerminalPainter(std::function<std::string()> takeCursesOutput, CellPattern pattern,
                  ColourDepth depth);

  // Takes the terminal's size anew; the next paint draws everything.
  void layOut();
  // Whatever is on the terminal may be gone: the next paint draws everything.
  void forgetShown() { redrawWhole_ = true; }
  bool showsNothing() const { return shown_ == Shown::Nothing || redrawWhole_; }

  // Paints the screen into ncurses' picture of the terminal: the bytes that
  // show it.
  std::string paint(const Screen& screen);

 private:
  enum class Shown { Nothing, Text, Picture, TooSmall };

  void setUpColours();
  void setUpCodes();
  void paintText(const Screen& screen);
  void paintPicture(const Screen& screen, bool onBlankScreen);
  void paintTooSmall();
  std::function<std::string()> takeCursesOutput_;
  CellPattern pattern_;
  ColourDepth depth_;
  int columns_ = 0, rows_ = 0;
  std::optional<CellRect> picture_;  // where the picture goes; empty when too small
  Shown shown_ = Shown::Nothing;
  std::vector<Cell> shownCells_;  // the picture as the terminal has it
  TerminalCodes codes_;
  std::string pictureBytes_;  // the picture's update, to send after ncurses' own
  bool redrawWhole_ = true;
};

}  // namespace ornament
