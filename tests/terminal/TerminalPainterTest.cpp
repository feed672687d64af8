#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <string>

#include "display/Display.h"
#include "display/HeadlessBackend.h"
#include "display/terminal/TerminalPainter.h"

// Last: curses.h defines macros with common names (erase, clear, move).
#include <curses.h>

namespace ornament {
namespace {

const std::string kBeginFrame = "\x1b[?2026h", kEndFrame = "\x1b[?2026l";

// ncurses on a pseudo-terminal of the test's own, 80 x 24; what it sends is
// read back from the other side.
class PseudoTerminal {
 public:
  PseudoTerminal() {
    struct winsize size {};
    size.ws_row = 24;
    size.ws_col = 80;
    EXPECT_EQ(openpty(&controller_, &terminal_, nullptr, nullptr, &size), 0);
    output_ = fdopen(dup(terminal_), "w");
    input_ = fdopen(dup(terminal_), "r");
    std::setlocale(LC_ALL, "C.UTF-8");
    screen_ = newterm("xterm-256color", output_, input_);
    EXPECT_NE(screen_, nullptr);
    set_term(screen_);
  }
  ~PseudoTerminal() {
    endwin();
    delscreen(screen_);
    std::fclose(output_);
    std::fclose(input_);
    close(terminal_);
    close(controller_);
  }
  bool ready() const { return screen_ != nullptr; }
  int outputFd() const { return fileno(output_); }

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
  TerminalPainter painter(terminal.outputFd(), CellPattern::Braille, ColourDepth::Ansi16);
  terminal.sent();  // what starting ncurses sent

  display.printText("a line");
  painter.paint(display.screen());
  display.setScreenPages(0, 0);
  display.plotPoint(10, 10, 9);
  painter.paint(display.screen());
  display.plotPoint(300, 150, 12);
  painter.paint(display.screen());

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

}  // namespace
}  // namespace ornament
