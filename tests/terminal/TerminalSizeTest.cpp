#include <gtest/gtest.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <ostream>
#include <string>

#include "display/terminal/TerminalSize.h"

namespace ornament {
namespace {

// Standard output on a pseudo-terminal of the given size, for the life of
// the object.
class SizedOutput {
 public:
  SizedOutput(int columns, int rows) : saved_(dup(STDOUT_FILENO)) {
    struct winsize size {};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    EXPECT_EQ(openpty(&controller_, &terminal_, nullptr, nullptr, &size), 0);
    dup2(terminal_, STDOUT_FILENO);
  }
  ~SizedOutput() {
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
    close(terminal_);
    close(controller_);
  }

 private:
  int saved_, controller_ = -1, terminal_ = -1;
};

std::string variable(const char* name) {
  const char* value = getenv(name);
  return value ? value : "(unset)";
}

struct SizeCase {
  int columns, rows;
  std::string usedColumns, usedLines;
};
// What a case tries, as ctest lists it.
std::string describe(const SizeCase& c) {
  return std::to_string(c.columns) + "x" + std::to_string(c.rows);
}
void PrintTo(const SizeCase& c, std::ostream* os) {
  *os << describe(c);
}

class StartingSizeTest : public ::testing::TestWithParam<SizeCase> {};

// Exported LINES=5 COLUMNS=5 would make ncurses start at 5 x 5 in a large
// terminal: the real size wins, up to what the program uses; the user's
// values are back afterwards.
TEST_P(StartingSizeTest, TheTerminalsRealSizeWinsOverTheEnvironment) {
  const SizeCase& c = GetParam();
  setenv("COLUMNS", "5", 1);
  setenv("LINES", "5", 1);
  {
    const SizedOutput output(c.columns, c.rows);
    const StartingSize size;
    EXPECT_EQ(variable("COLUMNS"), c.usedColumns);
    EXPECT_EQ(variable("LINES"), c.usedLines);
  }
  EXPECT_EQ(variable("COLUMNS"), "5");
  EXPECT_EQ(variable("LINES"), "5");
  unsetenv("COLUMNS");
  unsetenv("LINES");
}

INSTANTIATE_TEST_SUITE_P(Sizes, StartingSizeTest,
                         ::testing::Values(SizeCase{160, 60, "160", "60"},
                                           SizeCase{4000, 2000, "1024", "384"},
                                           SizeCase{1, 1, "1", "1"}));

}  // namespace
}  // namespace ornament
