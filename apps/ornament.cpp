// ornament: the program as people run it. It takes no command line: on a
// desktop it opens a window and shows the animation in real time; without
// one, in the terminal it was started from.

#include <cstdio>
#include <memory>
#include <string>

#include "display/Display.h"
#include "display/terminal/TerminalBackend.h"
#include "display/window/WindowBackend.h"
#include "frame/Program.h"
#include "ornament/GridDrawer.h"

int main() {
  using namespace ornament;

  // Where the screen goes: a window if a desktop is there, else the terminal.
  // Each backend says why it cannot start, and the next is tried in its place.
  std::string whyNot;
  std::unique_ptr<Backend> backend = openWindowBackend(whyNot);
  if (!backend) {
    std::string whyNoTerminal;
    backend = openTerminalBackend(whyNoTerminal);
    if (!backend) whyNot += "; " + whyNoTerminal;
  }
  if (!backend) {
    std::fprintf(stderr, "ornament: %s (run it on a desktop or in a terminal)\n", whyNot.c_str());
    return 1;
  }

  int status;
  {
    Display display(*backend);
    status = runProgram(display, drawOrnament);
  }
  backend.reset();  // the window closed, or the terminal as it was
  return status;
}
