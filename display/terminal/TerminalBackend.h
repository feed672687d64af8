#pragma once

#include <memory>
#include <optional>
#include <string>

#include "base/Result.h"
#include "display/Backend.h"
#include "display/terminal/GraphicsProbe.h"

namespace ornament {

// Opens the terminal on standard input and output and shows the program there,
// on the terminal's alternate screen, through ncurses: the text screen as
// text, the graphics screen as a 4:3 picture of braille (or block, or ASCII)
// cells, largest that fits, centred. Keys are decoded from the terminal's
// bytes. SIGINT, SIGTERM, SIGHUP and SIGQUIT ask the program to end with 130,
// 143, 129 and 131 (see QuitSignals); Ctrl+Z suspends it. Destroying it gives the terminal
// back as it was.
//
// The graphics screen goes as the page's own pixels to a terminal that says
// it draws kitty or sixel images, when asked before anything is shown, and
// as cells elsewhere (inside tmux or screen, or when the terminal says
// nothing within a short deadline); `graphics` forces the choice.
//
// Fails, saying why, when standard input or output is not a terminal or the
// terminal cannot be driven; nothing is left changed then. Only one can be
// open at a time.
Result<std::unique_ptr<Backend>> openTerminalBackend(
    std::optional<Graphics> graphics = std::nullopt);

}  // namespace ornament
