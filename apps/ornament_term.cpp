// ornament-term: runs ornament in the terminal it is started from.

#include <cstdio>
#include <memory>
#include <string>

#include "apps/CommandLine.h"
#include "display/Display.h"
#include "display/terminal/TerminalBackend.h"
#include "frame/Program.h"
#include "ornament/GridDrawer.h"

namespace {

constexpr const char* kAbout =
    "Runs ornament in the terminal it is started from (also over ssh or in tmux):\n"
    "the picture in braille cells, in its 4:3 shape, as large as the terminal allows.\n";

constexpr const char* kKeys =
    "Keys: Enter starts playback while the ornament is drawn, and ends the program\n"
    "during playback; the left and right arrows halve and double the speed; Esc\n"
    "ends the program; Ctrl+Z suspends it.\n";

}  // namespace

int main(int argc, char** argv) {
  using namespace ornament;
  const CommandLine commandLine{"ornament-term", kAbout, {}, kKeys};
  if (auto status = parseCommandLine(commandLine, std::vector<std::string>(argv + 1, argv + argc),
                                     stdout, stderr))
    return *status;
  auto opened = openTerminalBackend();
  if (!opened) {
    std::fprintf(stderr, "ornament-term: %s\n", opened.error().c_str());
    return 1;
  }
  std::unique_ptr<Backend> terminal = std::move(*opened);
  int status;
  {
    Display display(*terminal);
    status = runProgram(display, drawOrnament);
  }
  terminal.reset();  // the terminal as it was, before anything else is said
  return status;
}
