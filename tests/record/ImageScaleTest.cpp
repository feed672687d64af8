/*
 * Scales pages of known content and checks the size, sharpness and row pattern of the images that
 * come out. The first two tests go through scalePage; the last works on screenRow and height
 * alone. The pixel test asks screenRow which image rows to expect lit, so it leans on the mapping
 * whose regularity the last test checks.
 */
#include <gtest/gtest.h>

#include <map>

#include "record/ImageScale.h"

namespace ornament {
namespace {

struct SizeCase {
  ImageScale scale;
  int width, height;
};

TEST(ImageScale, Sizes) {
  const SizeCase cases[] = {{{1, false}, 320, 200},  {{1, true}, 320, 240},
                            {{2, false}, 640, 400},  {{3, true}, 960, 720},
                            {{5, true}, 1600, 1200}, {{8, true}, 2560, 1920}};
  for (const auto& c : cases) {
    const IndexedImage image = scalePage(Page{}, c.scale);
    EXPECT_EQ(image.width, c.width) << c.scale.factor;
    EXPECT_EQ(image.height, c.height) << c.scale.factor;
    EXPECT_EQ(image.pixels.size(), std::size_t(c.width) * c.height);
  }
}

// One lit screen pixel becomes a sharp block: N columns, and the rows that
// show its screen row, nothing around it.
TEST(ImageScale, APixelBecomesASharpBlock) {
  for (int factor = 1; factor <= 8; ++factor)
    for (bool aspect : {false, true}) {
      const ImageScale scale{factor, aspect};
      Page page{};
      const int x = 7, y = 13;
      page[y * kScreenWidthPx + x] = 12;
      const IndexedImage image = scalePage(page, scale);
      int lit = 0, rows = 0;
      for (int row = 0; row < image.height; ++row) {
        bool rowLit = false;
        for (int column = 0; column < image.width; ++column) {
          // Integer division maps an image column back to its screen column: with factor 3,
          // columns 21 to 23 all give 7.
          const bool inBlock = column / factor == x && scale.screenRow(row) == y;
          EXPECT_EQ(image.pixels[row * image.width + column], inBlock ? 12 : 0)
              << factor << aspect << " " << column << "," << row;
          lit += inBlock;
          rowLit |= inBlock;
        }
        rows += rowLit;
      }
      EXPECT_EQ(lit, factor * rows);
      // The bounds are 6N/5 rounded down and up in integers: factor 3 gives 18 / 5 = 3 and 22 / 5
      // = 4 rows.
      EXPECT_GE(rows, aspect ? factor * 6 / 5 : factor);
      EXPECT_LE(rows, aspect ? (factor * 6 + 4) / 5 : factor);
    }
}

// With the correction every 5 screen rows take 6N image rows, and each screen
// row takes 6N/5 of them rounded down or up: exactly 6 at --scale 5.
TEST(ImageScale, AspectRowsRepeatInARegularPattern) {
  for (int factor = 1; factor <= 8; ++factor) {
    const ImageScale scale{factor, true};
    std::map<int, int> rowsOf;
    for (int row = 0; row < scale.height(); ++row) ++rowsOf[scale.screenRow(row)];
    // Has to hold before the loops below, because operator[] on the map would quietly add a
    // missing screen row with a count of 0.
    ASSERT_EQ(rowsOf.size(), std::size_t(kScreenHeightPx)) << factor;
    for (int first = 0; first < kScreenHeightPx; first += 5) {
      int sum = 0;
      for (int r = first; r < first + 5; ++r) {
        sum += rowsOf[r];
        EXPECT_EQ(rowsOf[r], rowsOf[r % 5]) << "the pattern repeats every 5 rows";
        EXPECT_TRUE(rowsOf[r] == factor * 6 / 5 || rowsOf[r] == (factor * 6 + 4) / 5);
      }
      // At factor 3 the five counts must make 18, so three rows are shown 4 times and two 3 times.
      EXPECT_EQ(sum, 6 * factor);
    }
    if (factor == 5) {
      for (const auto& [screenRow, rows] : rowsOf) EXPECT_EQ(rows, 6);
    }
  }
}

}  // namespace
}  // namespace ornament
