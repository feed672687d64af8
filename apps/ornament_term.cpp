// ornament-term: runs ornament in the terminal it is started from.

#include <cstdio>
#include <memory>
#include <string>

#include "display/Display.h"
#include "display/terminal/TerminalBackend.h"
#include "frame/Program.h"
#include "ornament/GridDrawer.h"

int main(int argc, char**) {
  using namespace ornament;
  if (argc > 1) {
    std::fputs("ornament-term: takes no arguments\n", stderr);
    return 2;
  }
  std::string whyNot;
  std::unique_ptr<Backend> terminal = openTerminalBackend(whyNot);
  if (!terminal) {
    std::fprintf(stderr, "ornament-term: %s\n", whyNot.c_str());
    return 1;
  }
  int status;
  {
    Display display(*terminal);
    status = runProgram(display, drawOrnament);
  }
  terminal.reset();  // the terminal as it was, before anything else is said
  return status;
}
