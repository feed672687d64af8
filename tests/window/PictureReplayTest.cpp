/*
 * Exercises a store that recognises pages it has seen and holds the pixels that turn the picture
 * of one page into that of another. `see` gives a page its id, and `keep` files a change under an
 * ordered pair of ids, for `replay` to write into another buffer. Dropping a page takes its
 * changes along, while `forgetChanges` drops changes and leaves the pages.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "display/window/PictureReplay.h"

namespace ornament {
namespace {

// Equal numbers give equal pages. The mark counted from the end moves with the number, so the
// different numbers used here give different pages.
Page pageNumbered(int n) {
  Page page{};
  page[static_cast<std::size_t>(n) * 97 % page.size()] = static_cast<std::uint8_t>(1 + n % 15);
  page[page.size() - 1 - static_cast<std::size_t>(n)] = 3;
  return page;
}

TEST(PictureReplay, APageSeenAgainHasItsNumberAndAnotherPageANewOne) {
  PictureReplay replay;
  const auto first = replay.see(pageNumbered(1));
  const auto second = replay.see(pageNumbered(2));
  const auto again = replay.see(pageNumbered(1));
  EXPECT_FALSE(first.again);
  EXPECT_FALSE(second.again);
  EXPECT_NE(first.id, second.id);
  EXPECT_TRUE(again.again);
  EXPECT_EQ(again.id, first.id);
  EXPECT_EQ(first.times, 1);
  EXPECT_EQ(again.times, 2);
  EXPECT_EQ(replay.see(pageNumbered(1)).times, 3);
  ASSERT_NE(replay.page(first.id), nullptr);
  EXPECT_EQ(*replay.page(first.id), pageNumbered(1));
}

// The page seen longest ago goes first: one seen again stays, however long
// ago it was first seen.
TEST(PictureReplay, ThePageSeenLongestAgoIsForgottenFirst) {
  PictureReplay replay;
  const auto kept = replay.see(pageNumbered(0));
  const auto lost = replay.see(pageNumbered(1));
  // With pages 0 and 1 this fills the store to exactly kPagesKept, so nothing has been dropped
  // yet. The 100 below must lie beyond this loop, or it would be no new page.
  for (int n = 2; n < int(PictureReplay::kPagesKept); ++n) replay.see(pageNumbered(n));
  replay.see(pageNumbered(0));  // seen again: now the newest
  replay.see(pageNumbered(100));
  EXPECT_NE(replay.page(kept.id), nullptr);
  EXPECT_EQ(replay.page(lost.id), nullptr);
  EXPECT_FALSE(replay.see(pageNumbered(1)).again);
}

class PictureReplayWithAChange : public ::testing::Test {
 protected:
  static constexpr int kPitchPx = 12;
  void SetUp() override {
    from = replay.see(pageNumbered(1)).id;
    to = replay.see(pageNumbered(2)).id;
    // 7 marks the pixels outside the spans; those inside get 100 + x, which is never 7.
    picture.assign(kPitchPx * 4, 7);
    for (const auto& span : spans)
      for (int x = span.leftPx; x < span.rightPx; ++x) picture[span.yPx * kPitchPx + x] = 100 + x;
    replay.keep(from, to, picture.data(), kPitchPx, spans, bands);
  }
  PictureReplay replay;
  PictureReplay::PageId from = 0, to = 0;
  std::vector<std::uint32_t> picture;
  const std::vector<SharpScaler::RowSpan> spans{{0, 1, 4}, {0, 6, 7}, {3, 0, 10}};
  const std::vector<SharpScaler::PictureRect> bands{{0, 0, 10, 4}};
};

TEST_F(PictureReplayWithAChange, IsReplayedIntoItsSpansAloneWithItsValues) {
  std::vector<std::uint32_t> other(picture.size(), 9);
  const auto* given = replay.replay(from, to, other.data(), kPitchPx);
  ASSERT_NE(given, nullptr);
  ASSERT_EQ(given->size(), 1u);
  EXPECT_EQ((*given)[0].widthPx, 10);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < kPitchPx; ++x) {
      const std::size_t i = static_cast<std::size_t>(y * kPitchPx + x);
      // Row 0 must read 9, 101, 102, 103, 9, 9, 106 and then 9 to its end: the gap between two
      // spans keeps what the buffer had.
      EXPECT_EQ(other[i], picture[i] == 7 ? 9u : picture[i]) << x << "," << y;
    }
}

TEST_F(PictureReplayWithAChange, IsOnlyForItsOwnPairOfPages) {
  std::vector<std::uint32_t> other(picture.size());
  // The kept pixels show `to`, so they cannot serve for the way back.
  EXPECT_EQ(replay.replay(to, from, other.data(), kPitchPx), nullptr);
  EXPECT_EQ(replay.replay(from, from, other.data(), kPitchPx), nullptr);
}

TEST_F(PictureReplayWithAChange, IsForgottenForAnotherLayout) {
  std::vector<std::uint32_t> other(picture.size());
  replay.forgetChanges();
  EXPECT_EQ(replay.replay(from, to, other.data(), kPitchPx), nullptr);
  EXPECT_NE(replay.page(from), nullptr);
}

TEST_F(PictureReplayWithAChange, GoesWithEitherPage) {
  std::vector<std::uint32_t> other(picture.size());
  // `from`, seen longest ago, goes with the next page seen after as many as are kept.
  for (int n = 3; n < 3 + int(PictureReplay::kPagesKept) - 1; ++n) replay.see(pageNumbered(n));
  // Pages 2 to kPagesKept + 1 now fill the store, so `to` is still held and the change is lost
  // through `from` alone.
  EXPECT_EQ(replay.page(from), nullptr);
  EXPECT_EQ(replay.replay(from, to, other.data(), kPitchPx), nullptr);
}

}  // namespace
}  // namespace ornament
