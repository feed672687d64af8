#pragma once

#include <string>

namespace ornament {

// Installs, in the Xlib that SDL's x11 driver uses, the handlers of two X
// errors. Called before SDL starts: SDL keeps the handler it finds, calls it
// from its own, and puts it back when it stops, just before it closes its
// connections, where the second error below comes to light.
//
// Losing the X server (it quit or was killed) ends the process with status 1
// and one line on standard error (where the server still answers, another
// client had it close the connection, XKillClient: status 0, quietly, as
// after a close of the window):
//
//   NAME: lost the connection to the X server on DISPLAY=:0
//
// where NAME is the program's. Without this, Xlib would print its own message
// (without the program's name, in one or three lines ending in CR LF) and
// exit through the atexit handlers, which may still talk to the lost server.
//
// And SDL wakes its waiting event loop by sending an event to the window over
// a connection of its own: a wakeup still on its way when the window is
// destroyed comes back as BadWindow, which Xlib's default handler would turn
// into three lines and exit(1) as the program ends. Such errors of
// X_SendEvent are let pass, as the lost wakeups they are; every other error
// goes to the handler there was before.
void handleXErrors(const std::string& display);

// A window of another program, drawn into, may be destroyed at any moment:
// the requests on their way to it then fail with BadWindow or BadDrawable.
// From here on those errors of `window` are let pass, and so is every error
// after the first of them, since the program only ends from there.
void forgiveLossOfWindow(unsigned long window);
// Whether such an error came: the window is gone.
bool windowLost();

}  // namespace ornament
