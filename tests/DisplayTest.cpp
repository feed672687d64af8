/*
 * Checks how a logical point becomes a pixel, or is clipped, by plotting one point per case and
 * comparing both the reported event and the page's contents.
 */
#include <gtest/gtest.h>

#include "tests/TestSupport.h"

namespace ornament {
namespace {

using testing::Machine;

struct WindowCase {
  float x, y;
  int pixelX, pixelY;  // -1: not plotted
};

class WindowMapping : public ::testing::TestWithParam<WindowCase> {};

TEST_P(WindowMapping, MapsLogicalPointsToPixelsWithClipping) {
  const WindowCase c = GetParam();
  Machine m;
  // Page 1 is drawn on while page 0 is shown, so the point must land on the active page.
  m.display.setScreenPages(1, 0);
  m.display.setWindow(0, 1, 600, 400);
  m.display.plotPoint(c.x, c.y, 9);
  // A clipped point is still reported, with -1 for its pixel.
  ASSERT_EQ(m.recorder.plots.size(), 1u);
  EXPECT_EQ(m.recorder.plots[0].pixelX, c.pixelX);
  EXPECT_EQ(m.recorder.plots[0].pixelY, c.pixelY);
  const Page& page = m.display.screen().page(1);
  int lit = 0;
  for (auto v : page) lit += v != 0;
  // Counting the whole page catches stray pixels as well as a missing one.
  EXPECT_EQ(lit, c.pixelX < 0 ? 0 : 1);
  if (c.pixelX >= 0) {
    EXPECT_EQ(page[c.pixelY * kScreenWidthPx + c.pixelX], 9);
  }
}

// Logical y grows upwards: 1 is row 199 and 400 is row 0. A unit is 199/399 of a row, so y = 401
// lies half a row outside and still plots, while 402 lies almost a whole row outside and does not.
INSTANTIATE_TEST_SUITE_P(Window, WindowMapping,
                         ::testing::Values(WindowCase{0, 1, 0, 199}, WindowCase{600, 400, 319, 0},
                                           WindowCase{-0.9f, 1, 0, 199},
                                           WindowCase{-10, 200, -1, -1},
                                           WindowCase{601, 200, -1, -1},
                                           WindowCase{300, 401, 159, 0},
                                           WindowCase{300, 402, -1, -1},
                                           WindowCase{300, 0, 159, 199},
                                           WindowCase{300, -1, -1, -1},
                                           WindowCase{75.000015f, 76, 40, 162}));

}  // namespace
}  // namespace ornament
