#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "display/terminal/TerminalBackend.h"

namespace ornament {
namespace {

// Puts /dev/null in place of a standard stream for the life of the object.
class NotATerminal {
 public:
  explicit NotATerminal(int fd) : fd_(fd), saved_(dup(fd)) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, fd_);
    close(null);
  }
  ~NotATerminal() {
    dup2(saved_, fd_);
    close(saved_);
  }

 private:
  int fd_, saved_;
};

TEST(OpenTerminalBackend, SaysWhyWhenStandardInputIsNoTerminal) {
  NotATerminal input(STDIN_FILENO);
  std::string whyNot;
  EXPECT_EQ(openTerminalBackend(whyNot), nullptr);
  EXPECT_EQ(whyNot, "standard input and output are not a terminal");
}

TEST(OpenTerminalBackend, SaysWhyWhenStandardOutputIsNoTerminal) {
  NotATerminal output(STDOUT_FILENO);
  std::string whyNot;
  EXPECT_EQ(openTerminalBackend(whyNot), nullptr);
  EXPECT_EQ(whyNot, "standard input and output are not a terminal");
}

}  // namespace
}  // namespace ornament
