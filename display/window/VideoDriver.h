#pragma once

#include <optional>
#include <string>

#include "base/Result.h"

namespace ornament {

// What the environment says about the desktops there are to open a window on.
struct DesktopEnvironment {
  std::optional<std::string> sdlVideoDriver;  // $SDL_VIDEODRIVER, when set and not empty
  std::optional<std::string> waylandDisplay;  // $WAYLAND_DISPLAY, likewise
  std::optional<std::string> x11Display;      // $DISPLAY, likewise
};

// The environment this process runs in.
DesktopEnvironment currentDesktopEnvironment();

// Which of SDL's video drivers to allow, in order, as SDL's hint takes them
// (empty: leave the choice to SDL, the user named a driver that shows
// something); fails, saying why, when there is no desktop to open a window on.
using VideoDriverChoice = Result<std::string>;

// Only a desktop will do. Left to itself SDL would go on to drivers that show
// nothing (offscreen) or take over the console, and report success. A driver
// the user chose is the user's business. Wayland comes first: under a scaling
// compositor only a native client gets the real pixels rather than being
// pixel-doubled. SDL's drivers that show nothing (dummy, offscreen) are
// refused even when chosen: the program would run unseen until killed.
VideoDriverChoice chooseVideoDrivers(const DesktopEnvironment& environment);

// The X screen an X display name names: 1 for ":0.1" or "host:0.1", 0 where
// it names none (":0") or cannot be read. SDL's x11 driver opens its windows
// on its first display, which with RandR is on screen 0 whatever the name
// says; left without RandR it has the named screen alone.
int xScreenNamed(const std::string& display);

// The desktop the window was to open on, for a message: " on DISPLAY=:0".
std::string desktopNamed(const DesktopEnvironment& environment);

}  // namespace ornament
