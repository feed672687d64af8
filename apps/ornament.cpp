// ornament: the program as people run it. On a desktop it opens a window and
// shows the animation in real time; without one, or when asked, in the
// terminal it was started from.

#include <cstdio>
#include <memory>
#include <string>

#include "apps/CommandLine.h"
#include "display/Display.h"
#include "display/terminal/TerminalBackend.h"
#include "display/window/WindowBackend.h"
#include "frame/Program.h"
#include "ornament/GridDrawer.h"

namespace {

constexpr int kLargestScale = 16;

const char* const kUsage =
    "usage: ornament [--fullscreen] [--scale N] [--terminal]\n"
    "\n"
    "Draws an ornament of wavy strokes and rosettes dot by dot, then plays it back\n"
    "so that the dots seem to run along its lines. Opens a window on the desktop;\n"
    "with no desktop, runs in the terminal it is started from.\n"
    "\n"
    "  --fullscreen  start in full screen (Alt+Enter or F11 leaves it)\n"
    "  --scale N     open the window at N x 320 x 240 pixels (1 to 16); by default\n"
    "                the largest that fits in about 80 % of the desktop\n"
    "  --terminal    run in the terminal even where a desktop is there\n"
    "  --help        show this help\n"
    "  --version     show the version\n"
    "\n"
    "Keys: Enter starts playback while the ornament is drawn, and ends playback\n"
    "when pressed twice; the left and right arrows halve and double its speed;\n"
    "Esc ends it. In the window, Pause freezes everything until the next key.\n";

}  // namespace

int main(int argc, char** argv) {
  using namespace ornament;

  WindowOptions window;
  bool terminalOnly = false;
  const std::vector<CommandLineOption> options = {
      {"--fullscreen", false,
       [&](std::string_view) -> std::optional<std::string> {
         window.fullScreen = true;
         return {};
       }},
      {"--scale", true,
       [&](std::string_view value) -> std::optional<std::string> {
         const auto scale = parseWholeNumber(value, 1, kLargestScale);
         if (!scale)
           return "--scale: '" + std::string(value) + "' is not a whole number from 1 to " +
                  std::to_string(kLargestScale);
         window.scale = *scale;
         return {};
       }},
      {"--terminal", false,
       [&](std::string_view) -> std::optional<std::string> {
         terminalOnly = true;
         return {};
       }},
  };
  if (auto status =
          parseCommandLine("ornament", kUsage, options,
                           std::vector<std::string>(argv + 1, argv + argc), stdout, stderr))
    return *status;
  if (terminalOnly && (window.fullScreen || window.scale)) {
    std::fputs("ornament: --fullscreen and --scale are for the window, not --terminal\n", stderr);
    return 2;
  }

  // Where the screen goes: a window if a desktop is there, else the terminal.
  // Each backend says why it cannot start, and the next is tried in its place.
  std::string whyNot;
  std::unique_ptr<Backend> backend;
  if (!terminalOnly) backend = openWindowBackend(whyNot, window);
  if (!backend) {
    std::string whyNoTerminal;
    backend = openTerminalBackend(whyNoTerminal);
    if (!backend) whyNot = terminalOnly ? whyNoTerminal : whyNot + "; " + whyNoTerminal;
  }
  if (!backend) {
    if (terminalOnly)
      std::fprintf(stderr, "ornament: %s\n", whyNot.c_str());
    else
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
