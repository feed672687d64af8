/*
 * Checks which SDL video drivers are chosen from the desktop's environment variables, and which
 * screen number is read from an X display name. Each row of the first table passes one environment
 * through both chooseVideoDrivers and desktopNamed, and the test compares the two results with the
 * row. The second table is a plain loop over display names.
 */
#include <gtest/gtest.h>

#include "display/window/VideoDriver.h"

namespace ornament {
namespace {

struct DriverCase {
  DesktopEnvironment environment;
  std::string hint;
  // When true, the choice must hold an error and `hint` is not looked at. An empty hint with
  // `refused` false is a success: the driver the user set is left to stand.
  bool refused;
  std::string named;
};

// Named by the environment: SDL_VIDEODRIVER, WAYLAND_DISPLAY, DISPLAY.
void PrintTo(const DriverCase& c, std::ostream* out) {
  // The quotes keep a variable set to nothing ('') apart from one that is unset. The third row
  // prints as: unset 'wayland-0' ':1'.
  const auto show = [&](const std::optional<std::string>& value) {
    *out << (value ? "'" + *value + "'" : std::string("unset"));
  };
  show(c.environment.sdlVideoDriver);
  *out << " ";
  show(c.environment.waylandDisplay);
  *out << " ";
  show(c.environment.x11Display);
}

class VideoDriverTest : public ::testing::TestWithParam<DriverCase> {};

TEST_P(VideoDriverTest, AllowsOnlyTheDesktopsThereAreWaylandFirst) {
  const DriverCase& c = GetParam();
  const VideoDriverChoice choice = chooseVideoDrivers(c.environment);
  EXPECT_EQ(!choice, c.refused);
  // EXPECT_EQ carries on after a mismatch, so a refused choice must not be dereferenced here.
  if (choice) {
    EXPECT_EQ(*choice, c.hint);
  }
  // Checked for refused rows too: the desktop is still named when "dummy" is turned down.
  EXPECT_EQ(desktopNamed(c.environment), c.named);
}

INSTANTIATE_TEST_SUITE_P(
    Environments, VideoDriverTest,
    ::testing::Values(
        DriverCase{{std::nullopt, std::nullopt, ":0"}, "x11", false, " on DISPLAY=:0"},
        DriverCase{{std::nullopt, "wayland-0", std::nullopt},
                   "wayland",
                   false,
                   " on WAYLAND_DISPLAY=wayland-0"},
        DriverCase{{std::nullopt, "wayland-0", ":1"},
                   "wayland,x11",
                   false,
                   " on WAYLAND_DISPLAY=wayland-0 or DISPLAY=:1"},
        DriverCase{{std::nullopt, std::nullopt, std::nullopt}, "", true, ""},
        // The user's own choice stands, even with no desktop in sight.
        DriverCase{{"kmsdrm", std::nullopt, std::nullopt}, "", false, ""},
        // ... but for drivers that show nothing.
        DriverCase{{"dummy", std::nullopt, ":0"}, "", true, " on DISPLAY=:0"},
        DriverCase{
            {"offscreen", "wayland-0", std::nullopt}, "", true, " on WAYLAND_DISPLAY=wayland-0"},
        DriverCase{{"Dummy,offscreen", std::nullopt, std::nullopt}, "", true, ""},
        DriverCase{{"dummy,x11", std::nullopt, ":0"}, "", false, " on DISPLAY=:0"},
        DriverCase{
            {"x11", "wayland-0", ":0"}, "", false, " on WAYLAND_DISPLAY=wayland-0 or DISPLAY=:0"}));

TEST(XScreenNamedTest, IsTheNumberAfterTheDisplaysDot) {
  // Only a whole number after the dot counts, so "x", "1x" and a number too large for an int all
  // give 0. A dot before the last colon is part of the host or path, as in "org.x:0".
  const std::pair<const char*, int> cases[] = {
      {":0", 0},
      {":0.0", 0},
      {":0.1", 1},
      {":12.3", 3},
      {"host:0.2", 2},
      {"unix:1.1", 1},
      {"[::1]:0.1", 1},
      {"localhost:10.0", 0},
      {":0.", 0},
      {":0.x", 0},
      {":0.1x", 0},
      {"", 0},
      {"/tmp/launch-abc/org.x:0", 0},
      {":0.99999999999", 0},
  };
  for (const auto& [display, screen] : cases) EXPECT_EQ(xScreenNamed(display), screen) << display;
}

}  // namespace
}  // namespace ornament
