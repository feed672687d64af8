#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>

#include "display/window/WindowLayout.h"

namespace ornament {
namespace {

struct LayoutCase {
  const char* what;
  int drawableWidthPx, drawableHeightPx, maxTextureWidthPx, maxTextureHeightPx;
  PictureLayout expected;
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
  *os << c.what;
}

class PictureLayoutTable : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(PictureLayoutTable, CentresThe43PictureAndPicksTheSmallestWholeScalesThatCoverIt) {
  const LayoutCase& c = GetParam();
  const PictureLayout layout = layOutWindowPicture(c.drawableWidthPx, c.drawableHeightPx,
                                                   c.maxTextureWidthPx, c.maxTextureHeightPx);
  EXPECT_EQ(layout.xPx, c.expected.xPx);
  EXPECT_EQ(layout.yPx, c.expected.yPx);
  EXPECT_EQ(layout.widthPx, c.expected.widthPx);
  EXPECT_EQ(layout.heightPx, c.expected.heightPx);
  EXPECT_EQ(layout.scaleX, c.expected.scaleX);
  EXPECT_EQ(layout.scaleY, c.expected.scaleY);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, PictureLayoutTable,
    ::testing::Values(
        // The initial windows: whole multiples of 320 x 240 fill the drawable.
        LayoutCase{"320x240", 320, 240, 0, 0, {0, 0, 320, 240, 1, 2}},
        LayoutCase{"960x720", 960, 720, 0, 0, {0, 0, 960, 720, 3, 4}},
        LayoutCase{"1280x960", 1280, 960, 0, 0, {0, 0, 1280, 960, 4, 5}},
        // 1600 x 1200 is 5 x 320 by 6 x 200: the intermediate is the picture.
        LayoutCase{"1600x1200", 1600, 1200, 0, 0, {0, 0, 1600, 1200, 5, 6}},
        // HiDPI: the drawable has twice the window's points.
        LayoutCase{"960x720 at 2x", 1920, 1440, 0, 0, {0, 0, 1920, 1440, 6, 8}},
        LayoutCase{"2560x1600 full screen", 2560, 1600, 0, 0, {213, 0, 2133, 1600, 7, 8}},
        LayoutCase{"3840x2160 full screen", 3840, 2160, 0, 0, {480, 0, 2880, 2160, 9, 11}},
        // Wider than 4:3: bars left and right.
        LayoutCase{"wide", 1200, 600, 0, 0, {200, 0, 800, 600, 3, 3}},
        LayoutCase{"just wider", 641, 480, 0, 0, {0, 0, 640, 480, 2, 3}},
        // Taller than 4:3: bars above and below.
        LayoutCase{"tall", 600, 900, 0, 0, {0, 225, 600, 450, 2, 3}},
        LayoutCase{"just taller", 640, 481, 0, 0, {0, 0, 640, 480, 2, 3}},
        LayoutCase{"a column", 100, 1000, 0, 0, {0, 462, 100, 75, 1, 1}},
        // Smaller than the page: pixels must be dropped; one pass still fits.
        LayoutCase{"tiny 4:3", 4, 3, 0, 0, {0, 0, 4, 3, 1, 1}},
        LayoutCase{"one pixel", 1, 1, 0, 0, {0, 0, 1, 1, 1, 1}},
        LayoutCase{"a line", 3, 1, 0, 0, {1, 0, 1, 1, 1, 1}},
        LayoutCase{"small", 10, 5, 0, 0, {1, 0, 7, 5, 1, 1}},
        // No room at all, as while minimised.
        LayoutCase{"no width", 0, 100, 0, 0, {0, 0, 0, 0, 1, 1}},
        LayoutCase{"no height", 100, 0, 0, 0, {0, 0, 0, 0, 1, 1}},
        LayoutCase{"negative", -5, -5, 0, 0, {0, 0, 0, 0, 1, 1}},
        // A renderer's largest texture bounds the intermediate.
        LayoutCase{"texture limit", 3840, 2880, 2048, 2048, {0, 0, 3840, 2880, 6, 10}},
        LayoutCase{"texture limit below a page", 960, 720, 100, 100, {0, 0, 960, 720, 1, 1}}));

// Over a sweep of sizes: the picture fits, is centred, keeps 4:3 as closely as
// whole pixels allow and touches two opposite edges; the intermediate is the
// smallest whole multiple of the page at least as large as the picture, so
// linear filtering only ever shrinks it, by less than a factor of two once
// the picture is larger than the page.
TEST(PictureLayout, HoldsItsRulesOverASweepOfSizes) {
  for (int w = 1; w <= 2000; w += 7) {
    for (int h = 1; h <= 2000; h += 11) {
      const PictureLayout l = layOutWindowPicture(w, h);
      SCOPED_TRACE(::testing::Message() << w << "x" << h);
      ASSERT_FALSE(l.empty());
      ASSERT_GE(l.xPx, 0);
      ASSERT_GE(l.yPx, 0);
      ASSERT_LE(l.xPx + l.widthPx, w);
      ASSERT_LE(l.yPx + l.heightPx, h);
      ASSERT_LE(std::abs(2 * l.xPx + l.widthPx - w), 1);
      ASSERT_LE(std::abs(2 * l.yPx + l.heightPx - h), 1);
      ASSERT_TRUE(l.widthPx == w || l.heightPx == h);
      // Within half a pixel of 4:3 in the direction that was rounded.
      ASSERT_LE(std::abs(3 * l.widthPx - 4 * l.heightPx), 2);
      ASSERT_GE(320 * l.scaleX, l.widthPx);
      ASSERT_GE(200 * l.scaleY, l.heightPx);
      if (l.scaleX > 1) {
        ASSERT_LT(320 * (l.scaleX - 1), l.widthPx);
      }
      if (l.scaleY > 1) {
        ASSERT_LT(200 * (l.scaleY - 1), l.heightPx);
      }
      ASSERT_EQ(l.exact(), 320 * l.scaleX == l.widthPx && 200 * l.scaleY == l.heightPx);
    }
  }
}

struct WindowScaleCase {
  int desktopWidth, desktopHeight, expected;
};
// What a case tries, as ctest lists it.
std::string describe(const WindowScaleCase& c) {
  return std::to_string(c.desktopWidth) + "x" + std::to_string(c.desktopHeight);
}
void PrintTo(const WindowScaleCase& c, std::ostream* os) {
  *os << describe(c);
}

class InitialWindowScale : public ::testing::TestWithParam<WindowScaleCase> {};

TEST_P(InitialWindowScale, IsTheLargestMultipleOf320x240WithinFourFifthsOfTheDesktop) {
  const WindowScaleCase c = GetParam();
  EXPECT_EQ(initialWindowScale(c.desktopWidth, c.desktopHeight), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, InitialWindowScale,
    ::testing::Values(WindowScaleCase{1280, 1024, 3}, WindowScaleCase{1920, 1080, 3},
                      WindowScaleCase{1366, 768, 2}, WindowScaleCase{2560, 1440, 4},
                      WindowScaleCase{3840, 2160, 7}, WindowScaleCase{800, 600, 2},
                      WindowScaleCase{1000, 600, 2}, WindowScaleCase{640, 480, 1},
                      // Never smaller than one multiple.
                      WindowScaleCase{320, 200, 1}, WindowScaleCase{0, 0, 1}));

}  // namespace
}  // namespace ornament
