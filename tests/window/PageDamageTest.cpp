/*
 * Checks how two pages are compared into a list of changed rectangles, and how that list is kept
 * between draws. A table paints the listed pixels on a blank page, compares the two and expects
 * exact rectangles. The tests after it follow the state over time: damage starts as the whole
 * page, gathers one comparison after another and is emptied by a clear.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

#include "display/window/PageDamage.h"

namespace ornament {
namespace {

using Pixel = std::pair<int, int>;  // x, y

struct DamageCase {
  const char* what;
  std::vector<Pixel> changed;
  // Compared as a vector, so the order counts. Right and bottom edges are exclusive: pixel (5, 7)
  // gives {5, 7, 6, 8}.
  std::vector<PageRect> expected;
};

// GoogleTest finds this by the argument's type and prints the case's name instead of its bytes.
void PrintTo(const DamageCase& c, std::ostream* os) {
  *os << c.what;
}

class PageDamageTable : public ::testing::TestWithParam<DamageCase> {};

TEST_P(PageDamageTable, GivesTheChangedPixelsAsRunsJoinedAcrossSmallGapsAndDown) {
  const DamageCase& c = GetParam();
  Page before{}, after{};
  for (auto [x, y] : c.changed) after[y * kScreenWidthPx + x] = 9;
  PageDamage damage;
  // A new PageDamage covers the whole page, which would hide the changes noted next.
  damage.clear();
  damage.noteChange(before, after);
  EXPECT_EQ(damage.none(), c.expected.empty());
  EXPECT_EQ(damage.rects(), c.expected);
}

// Pixels at 10 and 10 + kGap have kGap - 1 unchanged ones between them and join; one more parts
// them.
constexpr int kGap = PageDamage::kJoinGapPx;

INSTANTIATE_TEST_SUITE_P(
    Cases, PageDamageTable,
    ::testing::Values(
        DamageCase{"nothing changed", {}, {}}, DamageCase{"one pixel", {{5, 7}}, {{5, 7, 6, 8}}},
        DamageCase{"the corners", {{0, 0}, {319, 199}}, {{0, 0, 1, 1}, {319, 199, 320, 200}}},
        DamageCase{"a gap just too small to part them",
                   {{10, 3}, {10 + kGap, 3}},
                   {{10, 3, 11 + kGap, 4}}},
        DamageCase{"a gap that parts them",
                   {{10, 3}, {11 + kGap, 3}},
                   {{10, 3, 11, 4}, {11 + kGap, 3, 12 + kGap, 4}}},
        DamageCase{"the same run in rows below each other",
                   {{4, 2}, {5, 2}, {4, 3}, {5, 3}, {4, 4}, {5, 4}},
                   {{4, 2, 6, 5}}},
        DamageCase{"runs of other columns below each other stay apart",
                   {{4, 2}, {5, 2}, {5, 3}},
                   {{4, 2, 6, 3}, {5, 3, 6, 4}}},
        DamageCase{
            "a row between parts the rectangles", {{4, 2}, {4, 4}}, {{4, 2, 5, 3}, {4, 4, 5, 5}}},
        DamageCase{"two columns of runs, each lengthened down",
                   {{1, 0}, {100, 0}, {1, 1}, {100, 1}},
                   {{1, 0, 2, 2}, {100, 0, 101, 2}}}));

TEST(PageDamage, StartsWithEverythingAndIsUpToDateOnlyOnceCleared) {
  PageDamage damage;
  EXPECT_FALSE(damage.none());
  const std::vector<PageRect> whole{{0, 0, kScreenWidthPx, kScreenHeightPx}};
  EXPECT_EQ(damage.rects(), whole);
  damage.clear();
  EXPECT_TRUE(damage.none());
  damage.markAll();
  EXPECT_EQ(damage.rects(), whole);
}

TEST(PageDamage, GathersTheChangesOfSeveralPagesUntilCleared) {
  Page first{}, second{}, third{};
  second[3 * kScreenWidthPx + 8] = 12;
  third = second;
  third[3 * kScreenWidthPx + 8] = 0;  // changed back: still to be drawn
  third[150 * kScreenWidthPx + 300] = 9;
  PageDamage damage;
  damage.clear();
  damage.noteChange(first, second);
  // Pixel (8, 3) goes 0, 12, 0. The first and third pages agree there, but a picture showing the
  // second does not, so it stays listed.
  damage.noteChange(second, third);
  const std::vector<PageRect> expected{{8, 3, 9, 4}, {300, 150, 301, 151}};
  EXPECT_EQ(damage.rects(), expected);
  damage.clear();
  EXPECT_TRUE(damage.none());
  damage.noteChange(third, third);
  EXPECT_TRUE(damage.none());
}

}  // namespace
}  // namespace ornament
