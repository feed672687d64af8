#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "display/window/PageDamage.h"
#include "display/window/SharpScaler.h"

namespace ornament {
namespace {

Page randomPage(std::mt19937& random) {
  Page page{};
  for (auto& p : page) p = static_cast<std::uint8_t>(random() % kColourCount);
  return page;
}

// Changes `count` pixels here and there, and a block somewhere.
Page changedHereAndThere(Page page, std::mt19937& random, int count) {
  for (int i = 0; i < count; ++i)
    page[random() % page.size()] = static_cast<std::uint8_t>(random() % kColourCount);
  const int left = static_cast<int>(random() % 300), top = static_cast<int>(random() % 180);
  for (int y = top; y < top + 20; ++y)
    for (int x = left; x < left + 20; ++x) page[y * kScreenWidthPx + x] ^= 5;
  return page;
}

// A picture brought up to date in parts, page after page, must be the very
// picture of the last page made whole, pixel for pixel: at sizes above the
// page's, below it (where some page pixels show nowhere) and in between.
TEST(SharpScaler, APictureMadeInPartsIsTheWholePictureOfTheLastPage) {
  std::mt19937 random(29);
  for (auto [w, h] : {std::pair{1440, 1080}, {960, 720}, {333, 250}, {200, 150}, {1200, 600}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    const PictureLayout layout = layOutWindowPicture(w, h);
    const int pitchPx = layout.widthPx + 3;
    std::vector<std::uint32_t> parts(static_cast<std::size_t>(pitchPx) * layout.heightPx);
    SharpScaler inParts;
    Page page = randomPage(random);
    inParts.scale(page, layout, parts.data(), pitchPx);
    for (int round = 0; round < 4; ++round) {
      const Page next = changedHereAndThere(page, random, 300);
      PageDamage damage;
      damage.clear();
      damage.noteChange(page, next);
      for (const SharpScaler::PictureRect& part :
           inParts.scaleChanged(next, layout, damage, parts.data(), pitchPx)) {
        ASSERT_GE(part.xPx, 0);
        ASSERT_GE(part.yPx, 0);
        ASSERT_LE(part.xPx + part.widthPx, layout.widthPx);
        ASSERT_LE(part.yPx + part.heightPx, layout.heightPx);
      }
      page = next;
    }
    std::vector<std::uint32_t> whole(parts.size());
    SharpScaler fresh;
    fresh.scale(page, layout, whole.data(), pitchPx);
    int differing = 0;
    for (int y = 0; y < layout.heightPx; ++y)
      for (int x = 0; x < layout.widthPx; ++x)
        differing += parts[y * pitchPx + x] != whole[y * pitchPx + x];
    EXPECT_EQ(differing, 0);
  }
}

// The rectangles given hold every picture pixel that shows the changed
// page pixels: outside them nothing changes.
TEST(SharpScaler, NothingChangesOutsideTheRectanglesGiven) {
  std::mt19937 random(3);
  const PictureLayout layout = layOutWindowPicture(1000, 700);
  const Page page = randomPage(random);
  std::vector<std::uint32_t> before(static_cast<std::size_t>(layout.widthPx) * layout.heightPx);
  SharpScaler scaler;
  scaler.scale(page, layout, before.data(), layout.widthPx);
  Page next = page;
  next[100 * kScreenWidthPx + 160] ^= 7;
  next[101 * kScreenWidthPx + 10] ^= 3;  // the same band of rows
  next[199 * kScreenWidthPx + 319] ^= 1;
  PageDamage damage;
  damage.clear();
  damage.noteChange(page, next);
  std::vector<std::uint32_t> after = before;
  const std::vector<SharpScaler::PictureRect> parts =
      scaler.scaleChanged(next, layout, damage, after.data(), layout.widthPx);
  ASSERT_EQ(parts.size(), 2u);
  std::vector<std::uint32_t> whole(before.size());
  SharpScaler().scale(next, layout, whole.data(), layout.widthPx);
  int changedInside = 0;
  for (int y = 0; y < layout.heightPx; ++y)
    for (int x = 0; x < layout.widthPx; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * layout.widthPx + x;
      const bool inside = std::any_of(parts.begin(), parts.end(), [&](const auto& part) {
        return x >= part.xPx && x < part.xPx + part.widthPx && y >= part.yPx &&
               y < part.yPx + part.heightPx;
      });
      if (!inside) {
        ASSERT_EQ(before[i], whole[i]) << x << "," << y;
      }
      changedInside += inside && before[i] != whole[i];
      ASSERT_EQ(after[i], whole[i]) << x << "," << y;
    }
  EXPECT_GT(changedInside, 0);
}

}  // namespace
}  // namespace ornament
