#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <optional>
#include <string>

#include "display/Display.h"
#include "display/HeadlessBackend.h"
#include "display/terminal/CursesCapture.h"
#include "display/terminal/TerminalPainter.h"

// Last: curses.h defines macros with common names (erase, clear, move).
#include <curses.h>

namespace ornament {
namespace {

const std::string kBeginFrame = "\x1b[?2026h", kEndFrame = "\x1b[?2026l";

// ncurses on a pseudo-terminal of the test's own, 80 x 24 unless told, its
// output captured as the backend's is; the frames sent and what ncurses
// wrote at its start are read back from the other side.
class PseudoTerminal {
 public:
  explicit PseudoTerminal(int columns = 80, int rows = 24) {
    struct winsize size {};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    EXPECT_EQ(openpty(&controller_, &terminal_, nullptr, nullptr, &size), 0);
    output_ = fdopen(dup(terminal_), "w");
    input_ = fdopen(dup(terminal_), "r");
    std::setlocale(LC_ALL, "C.UTF-8");
    use_tioctl(TRUE);  // the pty's size, whatever $LINES and $COLUMNS say
    screen_ = newterm("xterm-256color", output_, input_);
    EXPECT_NE(screen_, nullptr);
    set_term(screen_);
    capture_.emplace(fileno(output_));
    EXPECT_TRUE(capture_->ready());
  }
  ~PseudoTerminal() {
    endwin();
    delscreen(screen_);
    capture_.reset();
    std::fclose(output_);
    std::fclose(input_);
    close(terminal_);
    close(controller_);
  }
  bool ready() const { return screen_ != nullptr; }
  std::function<std::string()> cursesOutput() {
    return [this] { return capture_->take(); };
  }
  // Sends a frame, as the backend does.
  void send(const std::string& frame) {
    EXPECT_EQ(write(terminal_, frame.data(), frame.size()), ssize_t(frame.size()));
  }

  // The characters ncurses has on one row, as written.
  std::string row(int row) const {
    std::string text;
    for (int column = 0; column < getmaxx(stdscr); ++column)
      text += static_cast<char>(mvwinch(stdscr, row, column) & A_CHARTEXT);
    return text;
  }

  // Everything sent so far.
  std::string sent() {
    std::string bytes;
    char buffer[4096];
    struct pollfd fd {
      controller_, POLLIN, 0
    };
    while (poll(&fd, 1, 100) == 1) {
      const ssize_t n = read(controller_, buffer, sizeof buffer);
      if (n <= 0) break;
      bytes.append(buffer, std::size_t(n));
    }
    return bytes;
  }

 private:
  int controller_ = -1, terminal_ = -1;
  std::FILE *output_ = nullptr, *input_ = nullptr;
  SCREEN* screen_ = nullptr;
  std::optional<CursesCapture> capture_;
};

int count(const std::string& text, const std::string& part) {
  int n = 0;
  for (auto at = text.find(part); at != text.npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Each frame goes out as one synchronised update, whole: a terminal that
// knows it shows no frame half written.
TEST(TerminalPainter, SendsEachFrameAsOneSynchronisedUpdate) {
  PseudoTerminal terminal;
  ASSERT_TRUE(terminal.ready());
  HeadlessBackend backend({}, std::nullopt);
  Display display(backend);
  TerminalPainter painter(terminal.cursesOutput(), CellPattern::Braille, ColourDepth::Ansi16);
  terminal.sent();  // what starting ncurses sent

  display.printText("a line");
  terminal.send(painter.paint(display.screen()));
  display.setScreenPages(0, 0);
  display.plotPoint(10, 10, 9);
  terminal.send(painter.paint(display.screen()));
  display.plotPoint(300, 150, 12);
  terminal.send(painter.paint(display.screen()));

  const std::string sent = terminal.sent();
  ASSERT_EQ(count(sent, kBeginFrame), 3) << sent;
  ASSERT_EQ(count(sent, kEndFrame), 3) << sent;
  // Nothing outside the pairs: each frame lies wholly between its two.
  std::string outside;
  std::size_t at = 0;
  while (at < sent.size()) {
    const auto begin = sent.find(kBeginFrame, at);
    outside += sent.substr(at, begin - at);
    if (begin == sent.npos) break;
    const auto end = sent.find(kEndFrame, begin);
    ASSERT_NE(end, sent.npos);
    EXPECT_EQ(sent.find(kBeginFrame, begin + 1) < end, false) << "pairs nest";
    at = end + kEndFrame.size();
  }
  EXPECT_EQ(outside, "");
  EXPECT_NE(sent.find("a line"), sent.npos);
}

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
  PseudoTerminal terminal(c.columns, c.rows);
  ASSERT_TRUE(terminal.ready());
  HeadlessBackend backend({}, std::nullopt);
  Display display(backend);
  display.setScreenPages(0, 0);  // the graphics screen
  TerminalPainter painter(terminal.cursesOutput(), CellPattern::Braille, ColourDepth::Ansi16);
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
