/*
 * Reads the window size of standard output, caps it, and lends it to the environment through
 * COLUMNS and LINES until the object that set them is destroyed.
 */
#include "display/terminal/TerminalSize.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace ornament {

std::optional<std::pair<int, int>> usedTerminalSize() {
  struct winsize size {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0)
    return std::nullopt;
  return std::pair{std::min<int>(size.ws_col, kMostColumnsUsed),
                   std::min<int>(size.ws_row, kMostRowsUsed)};
}

StartingSize::StartingSize() {
  const auto size = usedTerminalSize();
  if (!size) return;
  // Copied before the setenv calls below, which may invalidate the pointer getenv returned. A
  // variable that was not set stays nullopt, so the destructor removes it.
  for (auto& [name, saved] : saved_)
    if (const char* value = std::getenv(name)) saved = value;
  const auto [columns, rows] = *size;
  setenv("COLUMNS", std::to_string(columns).c_str(), 1);
  setenv("LINES", std::to_string(rows).c_str(), 1);
  set_ = true;
}

StartingSize::~StartingSize() {
  if (!set_) return;
  for (const auto& [name, saved] : saved_) {
    if (saved) {
      setenv(name, saved->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
}

}  // namespace ornament
