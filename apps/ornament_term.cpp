// ornament-term: runs ornament in the terminal it is started from.

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "apps/CommandLine.h"
#include "display/Display.h"
#include "display/terminal/TerminalBackend.h"
#include "frame/Program.h"
#include "ornament/GridDrawer.h"

namespace {

constexpr const char* kAbout =
    "Runs ornament in the terminal it is started from (also over ssh or in tmux):\n"
    "the picture in its 4:3 shape, as large as the terminal allows: its own pixels\n"
    "where the terminal says it draws kitty or sixel images, else braille cells.\n";

constexpr const char* kKeys =
    "Keys: Enter starts playback while the ornament is drawn, and ends the program\n"
    "during playback; the left and right arrows halve and double the speed; Esc\n"
    "ends the program; Ctrl+Z suspends it.\n";

}  // namespace

int main(int argc, char** argv) {
  using namespace ornament;
  // Empty unless --graphics names a kind: the option's lambda below fills it by reference while
  // the command line is parsed, and openTerminalBackend receives it either way.
  std::optional<Graphics> graphics;
  CommandLine commandLine{"ornament-term", kAbout, {}, kKeys};
  commandLine.options = {
      {"--graphics", "KIND",
       "how the picture is drawn: kitty, sixel or braille; by\n"
       "default the best the terminal says it draws (braille\n"
       "inside tmux or screen)",
       [&](std::string_view value) -> Status {
         graphics = graphicsNamed(value);
         if (!graphics)
           return Failure{"--graphics: '" + std::string(value) +
                          "' is not kitty, sixel or braille"};
         return {};
       }},
  };
  // A status here ends the program before the terminal backend is opened; an empty one lets the
  // run go on. argv + 1 leaves out the program's name.
  if (auto status = parseCommandLine(commandLine, std::vector<std::string>(argv + 1, argv + argc),
                                     stdout, stderr))
    return *status;
  auto opened = openTerminalBackend(graphics);
  if (!opened) {
    std::fprintf(stderr, "ornament-term: %s\n", opened.error().c_str());
    return 1;
  }
  // Taken out of the Result, so that the reset below destroys the backend there and not at the end
  // of main.
  std::unique_ptr<Backend> terminal = std::move(*opened);
  int status;
  {
    // The Display is built on the backend, so this block ends it before the backend goes; status
    // is declared outside to outlive it.
    Display display(*terminal);
    status = runProgram(display, drawOrnament);
  }
  terminal.reset();  // the terminal as it was, before anything else is said
  return status;
}
