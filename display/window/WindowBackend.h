#pragma once

#include <memory>
#include <string>

#include "display/Backend.h"

namespace ornament {

// Opens the window backend: an SDL window that shows the visible page in its
// 4:3 shape in real time, with the host's keys as PC keys. The window itself
// appears only when the program switches to the graphics screen.
//
// Returns null, with the reason in `whyNot`, when no window can be opened
// here (no desktop, or SDL fails); nothing is left open then, so the caller
// can try another backend.
//
// While the backend lives, SIGINT and SIGTERM ask the program to end, like
// closing the window. At most one window backend exists at a time.
std::unique_ptr<Backend> openWindowBackend(std::string& whyNot);

}  // namespace ornament
