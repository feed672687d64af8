#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <stdlib.h>
#include <unistd.h>

#include <optional>
#include <ostream>
#include <string>

#include "display/terminal/TerminalBackend.h"

namespace ornament {
namespace {

// Puts a stream of the given kind in place of a standard stream for the life
// of the object.
enum class Stream { Pipe, PseudoTerminal };

class ReplacedStream {
 public:
  ReplacedStream(int fd, Stream kind) : fd_(fd), saved_(dup(fd)) {
    int ends[2] = {-1, -1};
    if (kind == Stream::Pipe) {
      EXPECT_EQ(pipe(ends), 0);
    } else {
      EXPECT_EQ(openpty(&ends[0], &ends[1], nullptr, nullptr, nullptr), 0);
    }
    // The pty's terminal side, or the pipe's end this stream uses; the other
    // end stays open, as a terminal's or a pipe's other side would be.
    const bool ourEndFirst = kind == Stream::Pipe && fd == STDIN_FILENO;
    dup2(ourEndFirst ? ends[0] : ends[1], fd_);
    close(ourEndFirst ? ends[0] : ends[1]);
    other_ = ourEndFirst ? ends[1] : ends[0];
  }
  ~ReplacedStream() {
    dup2(saved_, fd_);
    close(saved_);
    close(other_);
  }

 private:
  int fd_, saved_, other_ = -1;
};

// TERM unset for the life of the object: a terminal that gets past the
// check on its streams is refused for that instead, before ncurses starts.
class NoTerm {
 public:
  NoTerm() {
    if (const char* term = getenv("TERM")) saved_ = term;
    unsetenv("TERM");
  }
  ~NoTerm() {
    if (saved_) setenv("TERM", saved_->c_str(), 1);
  }

 private:
  std::optional<std::string> saved_;
};

struct StreamsCase {
  Stream input, output;
  const char* whyNot;
};
// What a case tries, as ctest lists it.
std::string describe(const StreamsCase& c) {
  const auto name = [](Stream s) { return s == Stream::Pipe ? "pipe" : "terminal"; };
  return std::string("input ") + name(c.input) + " output " + name(c.output);
}
void PrintTo(const StreamsCase& c, std::ostream* os) {
  *os << describe(c);
}

class OpenTerminalBackend : public ::testing::TestWithParam<StreamsCase> {};

TEST_P(OpenTerminalBackend, NeedsATerminalOnBothStandardStreams) {
  const StreamsCase& c = GetParam();
  NoTerm noTerm;
  std::string whyNot;
  {
    ReplacedStream input(STDIN_FILENO, c.input);
    ReplacedStream output(STDOUT_FILENO, c.output);
    const auto opened = openTerminalBackend();
    ASSERT_FALSE(opened);
    whyNot = opened.error();
  }
  EXPECT_EQ(whyNot, c.whyNot);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, OpenTerminalBackend,
    ::testing::Values(
        StreamsCase{Stream::Pipe, Stream::PseudoTerminal, "standard input is not a terminal"},
        StreamsCase{Stream::PseudoTerminal, Stream::Pipe, "standard output is not a terminal"},
        StreamsCase{Stream::Pipe, Stream::Pipe, "standard input and output are not a terminal"},
        StreamsCase{Stream::PseudoTerminal, Stream::PseudoTerminal, "TERM is not set"}));

}  // namespace
}  // namespace ornament
