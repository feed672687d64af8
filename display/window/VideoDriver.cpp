/*
 * Reads the desktop variables of the environment into one struct, from which the other functions
 * derive the list of drivers for SDL, the X screen number and the wording of error messages. Only
 * the reading touches the process environment; the rest work on the values handed to them.
 */
#include "display/window/VideoDriver.h"

#include <cctype>
#include <cstdlib>

namespace ornament {

namespace {

std::optional<std::string> variable(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) return std::nullopt;
  return value;
}

// SDL's drivers that draw into memory only, each name or a list of them.
bool showsNothing(const std::string& drivers) {
  std::size_t from = 0;
  for (;;) {
    const std::size_t comma = drivers.find(',', from);
    // At the last name `comma` is npos and the count stays huge, which substr cuts to the end. One
    // name outside the two settles it: "dummy,x11" gives false, "Dummy,offscreen" true.
    std::string name = drivers.substr(from, comma - from);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name != "dummy" && name != "offscreen") return false;
    if (comma == std::string::npos) return true;
    from = comma + 1;
  }
}

}  // namespace

DesktopEnvironment currentDesktopEnvironment() {
  return {variable("SDL_VIDEODRIVER"), variable("WAYLAND_DISPLAY"), variable("DISPLAY")};
}

VideoDriverChoice chooseVideoDrivers(const DesktopEnvironment& environment) {
  if (const auto& chosen = environment.sdlVideoDriver) {
    if (showsNothing(*chosen))
      return Failure{"SDL_VIDEODRIVER=" + *chosen +
                     " shows no window (ornament-record records the program without a screen)"};
    return std::string();
  }
  std::string drivers;
  if (environment.waylandDisplay) drivers = "wayland";
  // With both desktops set this gives "wayland,x11", so x11 is tried second.
  if (environment.x11Display) drivers += drivers.empty() ? "x11" : ",x11";
  if (drivers.empty())
    return Failure{"no desktop to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set)"};
  return drivers;
}

int xScreenNamed(const std::string& display) {
  const std::size_t colon = display.rfind(':');
  if (colon == std::string::npos) return 0;
  // Searching from the last colon passes over dots in the host: "my.host:0.1" gives 1.
  const std::size_t dot = display.find('.', colon);
  if (dot == std::string::npos) return 0;
  int screen = 0;
  for (std::size_t i = dot + 1; i < display.size(); ++i) {
    const char c = display[i];
    // Checked before each digit is added, so `screen` never exceeds 99999 and cannot overflow.
    if (c < '0' || c > '9' || screen > 9999) return 0;
    screen = screen * 10 + (c - '0');
  }
  return dot + 1 < display.size() ? screen : 0;
}

std::string desktopNamed(const DesktopEnvironment& environment) {
  std::string named;
  const std::pair<const char*, const std::optional<std::string>&> desktops[] = {
      {"WAYLAND_DISPLAY", environment.waylandDisplay}, {"DISPLAY", environment.x11Display}};
  for (const auto& [name, value] : desktops) {
    if (!value) continue;
    // Two desktops read " on WAYLAND_DISPLAY=wayland-0 or DISPLAY=:0"; none gives an empty string.
    named += named.empty() ? " on " : " or ";
    named += std::string(name) + "=" + *value;
  }
  return named;
}

}  // namespace ornament
