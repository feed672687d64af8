#include "display/window/VideoDriver.h"

#include <cstdlib>

namespace ornament {

namespace {

std::optional<std::string> variable(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) return std::nullopt;
  return value;
}

}  // namespace

DesktopEnvironment currentDesktopEnvironment() {
  return {variable("SDL_VIDEODRIVER"), variable("WAYLAND_DISPLAY"), variable("DISPLAY")};
}

VideoDriverChoice chooseVideoDrivers(const DesktopEnvironment& environment) {
  if (environment.sdlVideoDriver) return {};
  std::string drivers;
  if (environment.waylandDisplay) drivers = "wayland";
  if (environment.x11Display) drivers += drivers.empty() ? "x11" : ",x11";
  if (drivers.empty())
    return {"", "no desktop to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set)"};
  return {drivers, std::nullopt};
}

std::string desktopNamed(const DesktopEnvironment& environment) {
  std::string named;
  const std::pair<const char*, const std::optional<std::string>&> desktops[] = {
      {"WAYLAND_DISPLAY", environment.waylandDisplay}, {"DISPLAY", environment.x11Display}};
  for (const auto& [name, value] : desktops) {
    if (!value) continue;
    named += named.empty() ? " on " : " or ";
    named += std::string(name) + "=" + *value;
  }
  return named;
}

}  // namespace ornament
