// ornament: the program as people run it. On a desktop it opens a window and
// shows the animation in real time; without one, or when asked, in the
// terminal it was started from.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "apps/CommandLine.h"
#include "base/PrintableText.h"
#include "display/Display.h"
#include "display/terminal/TerminalBackend.h"
#include "display/window/ForeignWindow.h"
#include "display/window/WindowBackend.h"
#include "frame/Program.h"
#include "frame/RunsAnew.h"
#include "ornament/GridDrawer.h"

namespace {

// The largest enlargement of the window: 5120 x 3840 pixels.
constexpr int kLargestWindowScale = 16;
constexpr int kDefaultCycleSeconds = 60;
constexpr int kLongestCycleSeconds = 24 * 60 * 60;

// Three forms: the window's, XScreenSaver's hack's and an idle daemon's
// screensaver's.
constexpr const char* kSynopsis =
    "usage: ornament [--fullscreen] [--scale N] [--terminal]\n"
    "       ornament --root | --window-id ID [--cycle SECONDS]\n"
    "       ornament --screensaver [--cycle SECONDS]\n";

constexpr const char* kAbout =
    "Draws an ornament of wavy strokes and rosettes dot by dot, then plays it back\n"
    "so that the dots seem to run along its lines. Opens a window on the desktop;\n"
    "with no desktop, runs in the terminal it is started from.\n";

constexpr const char* kKeys =
    "Keys: Enter starts playback while the ornament is drawn, and ends the program\n"
    "during playback; the left and right arrows halve and double the speed; Esc\n"
    "ends the program. In the window, Pause freezes everything until the next key.\n"
    "As XScreenSaver's hack it takes no keys, and runs until SIGTERM or its window\n"
    "goes; with --screensaver any key, click or motion of the pointer ends it.\n";

// The screensaver: runs anew forever in a window it is given, or full screen
// until the user comes back, with no terminal to fall back on.
int runScreensaver(const ornament::WindowOptions& window, int cycleSeconds) {
  using namespace ornament;
  std::string whyNot;
  std::unique_ptr<Backend> backend = openWindowBackend(whyNot, window);
  if (!backend) {
    std::fprintf(stderr, "ornament: %s\n", whyNot.c_str());
    return 1;
  }
  Display display(*backend);
  return runProgramAnew(display, *backend, drawOrnament, Ticks(cycleSeconds) * kTicksPerSecond);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace ornament;

  WindowOptions window;
  bool terminalOnly = false;
  bool root = false;
  bool idleSaver = false;
  std::optional<int> cycleSeconds;
  const std::string largestScale = std::to_string(kLargestWindowScale);
  const std::string longestCycle = std::to_string(kLongestCycleSeconds);
  CommandLine commandLine{"ornament", kAbout, {}, kKeys};
  commandLine.synopsis = kSynopsis;
  commandLine.helpColumn = 16;
  commandLine.options = {
      {"--fullscreen", "", "start in full screen (Alt+Enter or F11 leaves it)",
       [&](std::string_view) -> std::optional<std::string> {
         window.fullScreen = true;
         return {};
       }},
      {"--scale", "N",
       "open the window at N x 320 x 240 pixels (1 to " + largestScale +
           "); by default\nthe largest that fits in about 80 % of the desktop",
       [&](std::string_view value) -> std::optional<std::string> {
         const auto scale = parseWholeNumber(value, 1, kLargestWindowScale);
         if (!scale)
           return "--scale: '" + std::string(value) + "' is not a whole number from 1 to " +
                  largestScale;
         window.scale = *scale;
         return {};
       }},
      {"--terminal", "", "run in the terminal even where a desktop is there",
       [&](std::string_view) -> std::optional<std::string> {
         terminalOnly = true;
         return {};
       }},
      {"--root", "",
       "as a screensaver: draw into the window XScreenSaver names in\n"
       "XSCREENSAVER_WINDOW, or else the whole screen (the root window)",
       [&](std::string_view) -> std::optional<std::string> {
         root = true;
         return {};
       }},
      {"--window-id", "ID", "as a screensaver: draw into the X window ID (0x... or decimal)",
       [&](std::string_view value) -> std::optional<std::string> {
         window.foreignWindow = parseXWindowId(value);
         if (!window.foreignWindow)
           return "--window-id: '" + std::string(value) + "' is not an X window id";
         return {};
       }},
      {"--screensaver", "",
       "as an idle daemon's screensaver (swayidle, xss-lock): full\n"
       "screen until the first key, click or motion of the pointer",
       [&](std::string_view) -> std::optional<std::string> {
         idleSaver = true;
         return {};
       }},
      {"--cycle", "SECONDS",
       "as a screensaver: start anew after SECONDS of playback\n(1 to " + longestCycle +
           ", default " + std::to_string(kDefaultCycleSeconds) + ")",
       [&](std::string_view value) -> std::optional<std::string> {
         cycleSeconds = parseWholeNumber(value, 1, kLongestCycleSeconds);
         if (!cycleSeconds)
           return "--cycle: '" + std::string(value) +
                  "' is not a whole number of seconds from 1 to " + longestCycle;
         return {};
       }},
  };
  if (auto status = parseCommandLine(commandLine, std::vector<std::string>(argv + 1, argv + argc),
                                     stdout, stderr))
    return *status;
  if (terminalOnly && (window.fullScreen || window.scale)) {
    std::fputs("ornament: --fullscreen and --scale are for the window, not --terminal\n", stderr);
    return 2;
  }
  const bool hack = root || window.foreignWindow;
  if (hack && (terminalOnly || window.fullScreen || window.scale || idleSaver)) {
    std::fputs(
        "ornament: --root and --window-id draw into a given window: no --fullscreen, --scale, "
        "--screensaver or --terminal\n",
        stderr);
    return 2;
  }
  if (idleSaver && (terminalOnly || window.fullScreen || window.scale)) {
    std::fputs(
        "ornament: --screensaver is always full screen: no --fullscreen, --scale or --terminal\n",
        stderr);
    return 2;
  }
  const bool screensaver = hack || idleSaver;
  window.endOnInput = idleSaver;
  if (cycleSeconds && !screensaver) {
    std::fputs("ornament: --cycle is for the screensaver (--root, --window-id or --screensaver)\n",
               stderr);
    return 2;
  }
  if (root && !window.foreignWindow) {
    // XScreenSaver's convention: its window in the environment, else the
    // whole screen. An explicit --window-id wins over both, as in its own
    // hacks: its settings preview runs "HACK --root --window-id ID" with the
    // daemon's window still in the environment.
    const char* saverWindow = std::getenv("XSCREENSAVER_WINDOW");
    window.foreignWindow = saverWindow && *saverWindow ? parseXWindowId(saverWindow) : 0;
    if (!window.foreignWindow) {
      std::fprintf(stderr, "ornament: XSCREENSAVER_WINDOW='%s' is not an X window id\n",
                   printable(saverWindow).c_str());
      return 1;
    }
  }
  if (screensaver) return runScreensaver(window, cycleSeconds.value_or(kDefaultCycleSeconds));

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
