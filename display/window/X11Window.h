#pragma once

#include <SDL.h>

namespace ornament {

// What SDL leaves undone on an X11 window of its own, done on SDL's own
// connection. Each is a no-op on any other video driver.

// Writes the window's title as UTF-8, as every window manager reads it:
// _NET_WM_NAME and _NET_WM_ICON_NAME, and WM_NAME beside them, all of type
// UTF8_STRING. SDL converts its title to the locale's encoding first, which in
// a program that never set its locale (or under LANG=C) mangles every
// character outside ASCII, and leaves _NET_WM_NAME out.
void writeUtf8Title(SDL_Window* window, const char* utf8);

// From here on the window may be destroyed by another client (xdotool
// windowclose, a window manager's forced close) without the requests still
// on their way to it ending the program: see forgiveLossOfWindow. Its
// destruction is reported as an SDL_SYSWMEVENT (see x11WindowDestroyed).
void forgiveLossOf(SDL_Window* window);

// Whether the event says the X window behind `window` was destroyed.
bool x11WindowDestroyed(const SDL_Event& event, SDL_Window* window);

// Whether SDL's X server is one whose root window nobody sees: the X server
// that a Wayland compositor runs for its X clients (Xwayland), whose outputs
// RandR names XWAYLAND0, XWAYLAND1 and so on. `window` is any window of SDL's.
bool rootWindowUnseen(SDL_Window* window);

}  // namespace ornament
