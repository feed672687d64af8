#pragma once

#include <SDL.h>

#include <optional>
#include <string>
#include <string_view>

#include "base/Result.h"
#include "display/window/VideoDriver.h"

namespace ornament {

// A window that another program made, drawn into as a screensaver's hack
// draws: XScreenSaver's window, the root window, any X window named by its
// id. SDL takes such a window as it is and watches nothing on it; these add
// what a hack needs.

// An X window id as XScreenSaver ($XSCREENSAVER_WINDOW) and xwininfo write
// it: "0x" and hex digits, or decimal. Nothing for anything else, or 0.
std::optional<unsigned long> parseXWindowId(std::string_view text);

// A foreign window is an X window: SDL's x11 driver alone, whatever else the
// desktop offers.
VideoDriverChoice foreignWindowDrivers(const DesktopEnvironment& environment);

// SDL's window on the X window `id`, 0 for the root window of the display
// SDL opened (refused under Xwayland, where the root window is never seen).
// It follows the window's size (its structure events are selected on SDL's
// own connection) and is redrawn when uncovered; errors that come of the
// window going away are let pass (see forgiveLossOfWindow), and its end comes
// as an SDL_SYSWMEVENT (see x11WindowDestroyed). Fails, saying why, when
// there is no such window.
Result<SDL_Window*> openForeignWindow(unsigned long id);

}  // namespace ornament
