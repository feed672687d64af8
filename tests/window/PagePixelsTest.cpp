#include <gtest/gtest.h>

#include <vector>

#include "display/Palette.h"
#include "display/window/PagePixels.h"

namespace ornament {
namespace {

TEST(PagePixels, ConvertsEveryIndexThroughThePaletteAndKeepsToEachRow) {
  // Every colour at several places, rows of different content, and a pitch
  // wider than a row whose padding must stay untouched.
  Page page{};
  for (int y = 0; y < kScreenHeightPx; ++y)
    for (int x = 0; x < kScreenWidthPx; ++x)
      page[y * kScreenWidthPx + x] = static_cast<std::uint8_t>((x + 3 * y) % kColourCount);
  constexpr int kPitchPx = kScreenWidthPx + 7;
  constexpr std::uint32_t kUntouched = 0x12345678;
  std::vector<std::uint32_t> pixels(kPitchPx * kScreenHeightPx, kUntouched);

  pageToArgb(page, pixels.data(), kPitchPx);

  for (int y = 0; y < kScreenHeightPx; ++y) {
    for (int x = 0; x < kPitchPx; ++x) {
      const std::uint32_t actual = pixels[y * kPitchPx + x];
      if (x >= kScreenWidthPx) {
        ASSERT_EQ(actual, kUntouched) << x << "," << y;
        continue;
      }
      const Rgb c = kPalette[(x + 3 * y) % kColourCount];
      const std::uint32_t expected = 0xFF000000u | c.r << 16 | c.g << 8 | c.b;
      ASSERT_EQ(actual, expected) << x << "," << y;
    }
  }
}

TEST(PagePixels, GivesTheStandardColoursAsOpaqueArgb) {
  EXPECT_EQ(argbOf(0), 0xFF000000u);   // black
  EXPECT_EQ(argbOf(6), 0xFFAA5500u);   // brown, not dark yellow
  EXPECT_EQ(argbOf(9), 0xFF5555FFu);   // light blue: the strokes
  EXPECT_EQ(argbOf(12), 0xFFFF5555u);  // light red: the rosettes
  EXPECT_EQ(argbOf(15), 0xFFFFFFFFu);  // white
}

}  // namespace
}  // namespace ornament
