/*
 * Runs a pacer that limits presents to one per refresh period, on invented times, so no test waits
 * for a real clock. The caller reports a new picture with `changed`, asks `due`, and reports back
 * with `presented`, which uses up the change and starts the next period. One table plays whole
 * sequences of shows; the other asks at a single moment when a waiting picture may go out.
 */
#include <gtest/gtest.h>

#include <vector>

#include "display/window/PresentPacer.h"

namespace ornament {
namespace {

using std::chrono::milliseconds;
using Time = PresentPacer::Time;

// One call of show: at `atMs`, after the picture changed or not.
struct Show {
  int atMs;
  bool changed;
};

struct PacingCase {
  const char* what;
  int refreshMs;
  std::vector<Show> shows;
  std::vector<int> presentsAtMs;
};

void PrintTo(const PacingCase& c, std::ostream* os) {
  *os << c.what;
}

// `untilMs` is excluded: every(3, 40) gives 0, 3, 6 and so on up to 39.
std::vector<Show> every(int stepMs, int untilMs, bool changed = true) {
  std::vector<Show> shows;
  for (int t = 0; t < untilMs; t += stepMs) shows.push_back({t, changed});
  return shows;
}

class PacingTable : public ::testing::TestWithParam<PacingCase> {};

TEST_P(PacingTable, PresentsWhatChangedAtMostOncePerRefresh) {
  const PacingCase& c = GetParam();
  PresentPacer pacer(milliseconds(c.refreshMs));
  std::vector<int> presents;
  for (const Show& show : c.shows) {
    if (show.changed) pacer.changed();
    if (pacer.due(milliseconds(show.atMs))) {
      // The period runs from the last actual present, not from a fixed grid. With changes every 3
      // ms and a refresh of 10 ms, 9 is too early after 0, 12 is due, and the next is 24 rather
      // than 21.
      pacer.presented(milliseconds(show.atMs));
      presents.push_back(show.atMs);
    }
  }
  EXPECT_EQ(presents, c.presentsAtMs);
}

INSTANTIATE_TEST_SUITE_P(
    Shows, PacingTable,
    ::testing::Values(
        // The drawing changes the page far more often than the screen refreshes.
        PacingCase{"changes faster than the refresh", 10, every(3, 40), {0, 12, 24, 36}},
        // Playback slower than the refresh: every page is presented, once.
        PacingCase{"changes slower than the refresh", 10, every(25, 100), {0, 25, 50, 75}},
        PacingCase{"nothing changes", 10, every(3, 40, false), {}},
        PacingCase{"one change", 10, {{0, true}, {5, false}, {20, false}, {40, false}}, {0}},
        // A change just after a present waits for the next refresh, however
        // many shows come in between, and is then presented only once.
        PacingCase{"a change right after a present",
                   10,
                   {{0, true}, {1, true}, {4, false}, {9, false}, {10, false}, {11, false}},
                   {0, 10}},
        PacingCase{"a change after a long quiet time", 10, {{0, true}, {500, true}}, {0, 500}}));

struct DueAtCase {
  const char* what;
  std::vector<int> presentedAtMs;  // presents before the question
  bool changed;
  int nowMs;
  // Empty when no picture waits, which is different from a time already reached.
  std::optional<int> dueAtMs;
};

void PrintTo(const DueAtCase& c, std::ostream* os) {
  *os << c.what;
}

class DueAtTable : public ::testing::TestWithParam<DueAtCase> {};

TEST_P(DueAtTable, TellsAWaitWhenToWakeForAWaitingPicture) {
  const DueAtCase& c = GetParam();
  PresentPacer pacer(milliseconds(10));
  for (int t : c.presentedAtMs) {
    // Each earlier present uses up its own change, so `c.changed` alone decides whether a picture
    // waits at the question.
    pacer.changed();
    pacer.presented(milliseconds(t));
  }
  if (c.changed) pacer.changed();
  // The answer is the later of now and the last present plus 10 ms: after a present at 10, asking
  // at 95 gives 95, not 20.
  const std::optional<Time> due = pacer.dueAt(milliseconds(c.nowMs));
  ASSERT_EQ(due.has_value(), c.dueAtMs.has_value());
  if (due) {
    EXPECT_EQ(*due, milliseconds(*c.dueAtMs));
    // `due` must agree with `dueAt`: asked at 3 with 10 as the answer it is false, asked at 10 it
    // is true.
    EXPECT_EQ(pacer.due(milliseconds(c.nowMs)), *c.dueAtMs == c.nowMs);
  }
}

INSTANTIATE_TEST_SUITE_P(Waits, DueAtTable,
                         ::testing::Values(DueAtCase{"nothing waits", {0}, false, 3, std::nullopt},
                                           DueAtCase{"never presented", {}, true, 3, 3},
                                           DueAtCase{"within the refresh", {0}, true, 3, 10},
                                           DueAtCase{"at the refresh", {0}, true, 10, 10},
                                           DueAtCase{"long after", {0, 10}, true, 95, 95}));

TEST(PresentPacer, TellsWhatLiesBeforeTheNextPresent) {
  PresentPacer pacer(milliseconds(10));
  EXPECT_FALSE(pacer.beforeNextPresent(milliseconds(0)));  // never presented: at once
  pacer.changed();
  pacer.presented(milliseconds(20));
  EXPECT_TRUE(pacer.beforeNextPresent(milliseconds(21)));
  EXPECT_TRUE(pacer.beforeNextPresent(milliseconds(29)));
  EXPECT_FALSE(pacer.beforeNextPresent(milliseconds(30)));
  pacer.changed();
  // A waiting change does not bring the next present forward: 20 + 10 = 30 still holds, and 30
  // itself no longer lies before it.
  EXPECT_TRUE(pacer.beforeNextPresent(milliseconds(29)));
}

TEST(RefreshPeriod, FollowsTheRateAndTakes60HzWhenItIsUnknown) {
  // A billion nanoseconds over 60 is 16,666,666.67, and the fraction is dropped.
  EXPECT_EQ(refreshPeriodFor(60), std::chrono::nanoseconds(16'666'666));
  EXPECT_EQ(refreshPeriodFor(144), std::chrono::nanoseconds(6'944'444));
  // A rate of zero or below counts as unknown; zero could not serve as a divisor.
  EXPECT_EQ(refreshPeriodFor(0), refreshPeriodFor(60));
  EXPECT_EQ(refreshPeriodFor(-1), refreshPeriodFor(60));
}

}  // namespace
}  // namespace ornament
