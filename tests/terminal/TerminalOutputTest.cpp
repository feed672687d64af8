#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "display/terminal/TerminalOutput.h"

namespace ornament {
namespace {

// A pseudo-terminal whose other side reads only when asked: a terminal that
// has stopped reading.
class UnreadTerminal {
 public:
  UnreadTerminal() { EXPECT_EQ(openpty(&controller_, &terminal_, nullptr, nullptr, nullptr), 0); }
  ~UnreadTerminal() {
    close(terminal_);
    close(controller_);
  }
  int fd() const { return terminal_; }
  std::string read() {
    std::string bytes;
    char buffer[4096];
    struct pollfd fd {
      controller_, POLLIN, 0
    };
    while (poll(&fd, 1, 50) == 1) {
      const ssize_t n = ::read(controller_, buffer, sizeof buffer);
      if (n <= 0) break;
      bytes.append(buffer, std::size_t(n));
    }
    return bytes;
  }

 private:
  int controller_ = -1, terminal_ = -1;
};

using Clock = std::chrono::steady_clock;

TEST(TerminalOutput, NeverBlocksOnATerminalThatStoppedReading) {
  UnreadTerminal terminal;
  TerminalOutput output(terminal.fd());
  const std::string frame(300'000, 'x');  // far more than the terminal's queue
  const auto started = Clock::now();
  output.send(frame);
  output.flush();
  EXPECT_FALSE(output.idle()) << "the rest of the frame waits";
  EXPECT_TRUE(TerminalOutput::cutOffPartWay());
  // A guard against hanging only: a blocking write would never return.
  EXPECT_LT(Clock::now() - started, std::chrono::seconds(5));

  // Once the terminal reads again, the last words end the cut-off frame and
  // go out; the rest of the frame is dropped.
  std::string seen = terminal.read();
  output.sendLast("bye", std::chrono::milliseconds(2000));
  EXPECT_TRUE(output.idle());
  seen += terminal.read();
  EXPECT_LT(seen.size(), frame.size());
  EXPECT_EQ(seen.substr(seen.size() - kEndCutOffFrame.size() - 3),
            std::string(kEndCutOffFrame) + "bye");
}

TEST(TerminalOutput, AFrameThatFitsGoesOutWhole) {
  UnreadTerminal terminal;
  TerminalOutput output(terminal.fd());
  output.send("frame one");
  EXPECT_TRUE(output.idle());
  EXPECT_FALSE(TerminalOutput::cutOffPartWay());
  EXPECT_EQ(terminal.read(), "frame one");
}

}  // namespace
}  // namespace ornament
