#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "display/Display.h"
#include "display/HeadlessBackend.h"
#include "display/terminal/TerminalPainter.h"

// Last: curses.h defines macros with common names (erase, clear, move).
#include <curses.h>

namespace ornament {
namespace {

// ncurses running on a pseudo-terminal of the given size.
class CursesOnPty {
 public:
  CursesOnPty(int columns, int rows) {
    winsize size{static_cast<unsigned short>(rows), static_cast<unsigned short>(columns), 0, 0};
    EXPECT_EQ(openpty(&master_, &terminal_, nullptr, nullptr, &size), 0);
    output_ = fdopen(dup(terminal_), "w");
    input_ = fdopen(dup(terminal_), "r");
    use_tioctl(TRUE);  // the pty's size, whatever $LINES and $COLUMNS say
    screen_ = newterm("xterm-256color", output_, input_);
    EXPECT_NE(screen_, nullptr);
    set_term(screen_);
  }
  ~CursesOnPty() {
    endwin();
    delscreen(screen_);
    std::fclose(output_);
    std::fclose(input_);
    close(terminal_);
    close(master_);
  }
  CursesOnPty(const CursesOnPty&) = delete;
  CursesOnPty& operator=(const CursesOnPty&) = delete;

  // The characters ncurses has on one row, as written.
  std::string row(int row) const {
    std::string text;
    for (int column = 0; column < getmaxx(stdscr); ++column)
      text += static_cast<char>(mvwinch(stdscr, row, column) & A_CHARTEXT);
    return text;
  }

 private:
  int master_ = -1, terminal_ = -1;
  std::FILE* output_ = nullptr;
  std::FILE* input_ = nullptr;
  SCREEN* screen_ = nullptr;
};

struct TooSmallCase {
  int columns, rows;
  int messageRow;
  std::string shown;  // what that row holds
};

void PrintTo(const TooSmallCase& c, std::ostream* out) {
  *out << c.columns << " x " << c.rows;
}

class TooSmallTerminal : public ::testing::TestWithParam<TooSmallCase> {};

// ncurses reads past its line when the screen's last cell of a one-column
// terminal is written: the message leaves that cell alone.
TEST_P(TooSmallTerminal, AsksToEnlargeItWithoutTouchingTheLastCell) {
  const TooSmallCase& c = GetParam();
  CursesOnPty terminal(c.columns, c.rows);
  HeadlessBackend backend({}, std::nullopt);
  Display display(backend);
  display.setScreenPages(0, 0);  // the graphics screen
  TerminalPainter painter(CellPattern::Braille, ColourDepth::Ansi16);
  painter.paint(display.screen());

  for (int row = 0; row < c.rows; ++row)
    EXPECT_EQ(terminal.row(row), row == c.messageRow ? c.shown : std::string(c.columns, ' '))
        << "row " << row;
}

INSTANTIATE_TEST_SUITE_P(Sizes, TooSmallTerminal,
                         ::testing::Values(TooSmallCase{1, 1, 0, " "}, TooSmallCase{1, 2, 1, " "},
                                           TooSmallCase{2, 1, 0, "E "}, TooSmallCase{1, 3, 1, "E"},
                                           TooSmallCase{29, 1, 0, "Enlarge the terminal to 40x1 "},
                                           TooSmallCase{30, 10, 5,
                                                        "Enlarge the terminal to 40x12 "}));

}  // namespace
}  // namespace ornament
