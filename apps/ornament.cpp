// ornament: the program as people run it. It takes no command line: on a
// desktop it opens a window and shows the animation in real time.

#include <cstdio>
#include <memory>
#include <string>

#include "display/Display.h"
#include "display/WindowBackend.h"
#include "frame/Program.h"
#include "ornament/GridScene.h"

int main() {
  using namespace ornament;

  // Where the screen goes: a window if a desktop is there. Each backend says
  // why it cannot start, and the next one may be tried in its place.
  std::string whyNoWindow;
  std::unique_ptr<Backend> backend = openWindowBackend(whyNoWindow);
  if (!backend) {
    std::fprintf(stderr, "ornament: %s\n", whyNoWindow.c_str());
    return 1;
  }

  Display display(*backend);
  return runProgram(display, drawOrnament);
}
