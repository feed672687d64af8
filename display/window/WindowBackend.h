#pragma once

#include <memory>
#include <optional>
#include <string>

#include "base/Result.h"
#include "display/Backend.h"

namespace ornament {

// How the window opens.
struct WindowOptions {
  bool fullScreen = false;  // on the whole desktop (Alt+Enter or F11 leave it)
  int scale = 0;            // N x 320 x 240 pixels; 0: the largest that fits
  // Draw into this X window of another program's (0: the root window), as a
  // screensaver does: no window of its own, no keys (the saver ends on
  // input), and its end, when the window goes away, is a quiet status 0.
  std::optional<unsigned long> foreignWindow;
  // The screensaver of an idle daemon (swayidle, xss-lock): full screen,
  // without the pointer, no keys for the program, and the first key, click
  // or motion of the pointer ends it with status 0.
  bool endOnInput = false;
};

// Opens the window backend: an SDL window that shows the visible page in its
// 4:3 shape in real time, with the host's keys as PC keys. The window itself
// appears only when the program switches to the graphics screen.
//
// Fails, saying why, when no window can be opened here (no desktop, or SDL
// fails); nothing is left open then, so the caller can try another backend.
//
// Closing the window asks the program to end with status 0; while the backend
// lives, SIGINT, SIGTERM, SIGHUP and SIGQUIT ask it to end with 130, 143, 129
// and 131 (see QuitSignals). At most one window backend exists at a time.
Result<std::unique_ptr<Backend>> openWindowBackend(const WindowOptions& options = {});

}  // namespace ornament
