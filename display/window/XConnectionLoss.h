#pragma once

#include <string>

namespace ornament {

// Once the window runs on an X server, losing that server (it quit or was
// killed) ends the process with status 1 and one line on standard error:
//
//   NAME: lost the connection to the X server on DISPLAY=:0
//
// where NAME is the program's. Without this, Xlib would print its own message
// (without the program's name, in one or three lines ending in CR LF) and
// exit through the atexit handlers, which may still talk to the lost server.
//
// Does nothing unless Xlib is already loaded, as it is once SDL has opened its
// X11 video driver; Xlib need not be linked in.
void endOnXConnectionLoss(const std::string& display);

}  // namespace ornament
