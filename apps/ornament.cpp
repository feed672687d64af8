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

// What the command line asks for.
struct Settings {
  ornament::WindowOptions window;
  bool terminalOnly = false;
  bool root = false;
  bool idleSaver = false;
  std::optional<int> cycleSeconds;

  // XScreenSaver's hack, in a window it is given.
  bool hack() const { return root || window.foreignWindow; }
  bool screensaver() const { return hack() || idleSaver; }
};

// What the options mean together, checked with them, before --help.
ornament::Status checkTogether(const Settings& settings) {
  using ornament::Failure;
  const ornament::WindowOptions& window = settings.window;
  if (settings.terminalOnly && (window.fullScreen || window.scale))
    return Failure{"--fullscreen and --scale are for the window, not --terminal"};
  if (settings.hack() &&
      (settings.terminalOnly || window.fullScreen || window.scale || settings.idleSaver))
    return Failure{
        "--root and --window-id draw into a given window: no --fullscreen, --scale, "
        "--screensaver or --terminal"};
  if (settings.idleSaver && (settings.terminalOnly || window.fullScreen || window.scale))
    return Failure{"--screensaver is always full screen: no --fullscreen, --scale or --terminal"};
  if (settings.cycleSeconds && !settings.screensaver())
    return Failure{"--cycle is for the screensaver (--root, --window-id or --screensaver)"};
  return {};
}

ornament::CommandLine commandLineOf(Settings& settings) {
  using namespace ornament;
  const std::string largestScale = std::to_string(kLargestWindowScale);
  const std::string longestCycle = std::to_string(kLongestCycleSeconds);
  CommandLine commandLine{"ornament", kAbout, {}, kKeys};
  commandLine.synopsis = kSynopsis;
  commandLine.helpColumn = 16;
  commandLine.options = {
      {"--fullscreen", "", "start in full screen (Alt+Enter or F11 leaves it)",
       [&](std::string_view) -> Status {
         settings.window.fullScreen = true;
         return {};
       }},
      {"--scale", "N",
       "open the window at N x 320 x 240 pixels (1 to " + largestScale +
           "); by default\nthe largest that fits in about 80 % of the desktop",
       [&, largestScale](std::string_view value) -> Status {
         const auto scale = parseWholeNumber(value, 1, kLargestWindowScale);
         if (!scale)
           return Failure{"--scale: '" + std::string(value) + "' is not a whole number from 1 to " +
                          largestScale};
         settings.window.scale = *scale;
         return {};
       }},
      {"--terminal", "", "run in the terminal even where a desktop is there",
       [&](std::string_view) -> Status {
         settings.terminalOnly = true;
         return {};
       }},
      {"--root", "",
       "as a screensaver: draw into the window XScreenSaver names in\n"
       "XSCREENSAVER_WINDOW, or else the whole screen (the root window)",
       [&](std::string_view) -> Status {
         settings.root = true;
         return {};
       }},
      {"--window-id", "ID", "as a screensaver: draw into the X window ID (0x... or decimal)",
       [&](std::string_view value) -> Status {
         settings.window.foreignWindow = parseXWindowId(value);
         if (!settings.window.foreignWindow)
           return Failure{"--window-id: '" + std::string(value) + "' is not an X window id"};
         return {};
       }},
      {"--screensaver", "",
       "as an idle daemon's screensaver (swayidle, xss-lock): full\n"
       "screen until the first key, click or motion of the pointer",
       [&](std::string_view) -> Status {
         settings.idleSaver = true;
         return {};
       }},
      {"--cycle", "SECONDS",
       "as a screensaver: start anew after SECONDS of playback\n(1 to " + longestCycle +
           ", default " + std::to_string(kDefaultCycleSeconds) + ")",
       [&, longestCycle](std::string_view value) -> Status {
         settings.cycleSeconds = parseWholeNumber(value, 1, kLongestCycleSeconds);
         if (!settings.cycleSeconds)
           return Failure{"--cycle: '" + std::string(value) +
                          "' is not a whole number of seconds from 1 to " + longestCycle};
         return {};
       }},
  };
  commandLine.check = [&settings] { return checkTogether(settings); };
  return commandLine;
}

// The screensaver: runs anew forever in a window it is given, or full screen
// until the user comes back, with no terminal to fall back on.
int runScreensaver(const Settings& settings) {
  using namespace ornament;
  WindowOptions window = settings.window;
  window.endOnInput = settings.idleSaver;
  if (settings.root && !window.foreignWindow) {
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
  auto opened = openWindowBackend(window);
  if (!opened) {
    std::fprintf(stderr, "ornament: %s\n", opened.error().c_str());
    return 1;
  }
  Backend& backend = **opened;
  Display display(backend);
  const int cycleSeconds = settings.cycleSeconds.value_or(kDefaultCycleSeconds);
  return runProgramAnew(display, backend, drawOrnament, Ticks(cycleSeconds) * kTicksPerSecond);
}

// Where the screen goes: a window if a desktop is there, else the terminal.
// Each backend says why it cannot start, and the next is tried in its place.
ornament::Result<std::unique_ptr<ornament::Backend>> openDesktopOrTerminal(
    const Settings& settings) {
  using namespace ornament;
  if (settings.terminalOnly) return openTerminalBackend();
  auto window = openWindowBackend(settings.window);
  if (window) return window;
  auto terminal = openTerminalBackend();
  if (terminal) return terminal;
  return Failure{window.error() + "; " + terminal.error() +
                 " (run it on a desktop or in a terminal)"};
}

}  // namespace

int main(int argc, char** argv) {
  using namespace ornament;
  Settings settings;
  if (auto status = parseCommandLine(
          commandLineOf(settings), std::vector<std::string>(argv + 1, argv + argc), stdout, stderr))
    return *status;
  if (settings.screensaver()) return runScreensaver(settings);

  auto opened = openDesktopOrTerminal(settings);
  if (!opened) {
    std::fprintf(stderr, "ornament: %s\n", opened.error().c_str());
    return 1;
  }
  std::unique_ptr<Backend> backend = std::move(*opened);
  int status;
  {
    Display display(*backend);
    status = runProgram(display, drawOrnament);
  }
  backend.reset();  // the window closed, or the terminal as it was
  return status;
}
