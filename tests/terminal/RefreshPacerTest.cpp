#include <gtest/gtest.h>

#include <vector>

#include "display/terminal/RefreshPacer.h"

namespace ornament {
namespace {

using namespace std::chrono_literals;

const HostClock::time_point kStart = HostClock::time_point() + 1h;
constexpr auto kGap = RefreshPacer::kShortestGap;

HostClock::time_point hostAt(Ticks ticks) {
  return kStart + toSteady(ticks);
}

// Puts up pictures 0, 1, 2, ... one after another, each for `ticks` of the
// program's clock, on a terminal that takes every frame in a millisecond, as
// the backend does: a picture is shown when it goes up if a moment passed
// while the program ran, else at the moment that falls before it goes, if
// one does. Gives the pictures the first `refreshes` refreshes showed.
std::vector<int> shownPictures(Ticks ticks, int refreshes) {
  RefreshPacer pacer;
  std::vector<int> shown;
  // A picture once shown is not shown again.
  const auto refreshAt = [&](Ticks at, int picture) {
    if (!pacer.terminalReady(hostAt(at)) || (!shown.empty() && shown.back() == picture)) return;
    shown.push_back(picture);
    pacer.refreshed(hostAt(at), hostAt(at) + 1ms);
  };
  for (int picture = 0; int(shown.size()) < refreshes; ++picture) {
    const Ticks up = picture * ticks, down = up + ticks;
    if (pacer.showsPictureUntil(up)) {
      refreshAt(up, picture);
      pacer.spendMomentsUntil(up);
    }
    if (pacer.showsPictureUntil(down)) refreshAt(pacer.nextMoment(), picture);
    pacer.spendMomentsUntil(down);
  }
  return shown;
}

// While the ornament is drawn, a picture lasts one presentFrame (23 ticks,
// 1/420 s) and shows drawing pages 1, 2, ... 6 in turn. A 60 Hz monitor
// catches every 7th, the next page each time; so does the terminal with every
// 13th. (Every 14th, at 30 a second, would show only pages 1, 3 and 5.)
TEST(RefreshPacer, WhileDrawingEachRefreshShowsTheNextPage) {
  std::vector<int> frames = shownPictures(23, 61);
  // The first picture is shown as it goes up, wherever that falls.
  frames.erase(frames.begin());
  std::vector<int> pages;
  for (int frame : frames) pages.push_back(frame % 6 + 1);
  std::vector<int> inTurn;
  for (int i = 0; i < 60; ++i) inTurn.push_back((pages.front() - 1 + i) % 6 + 1);
  EXPECT_EQ(pages, inTurn);
  for (std::size_t i = 1; i < frames.size(); ++i)
    EXPECT_EQ(frames[i] - frames[i - 1], 13) << "refresh " << i;
}

struct PlaybackCase {
  const char* what;
  Ticks pageTicks;
  int picturesPerRefresh;  // how far apart the shown pages lie, at least
  int atMost;              // and at most
};

void PrintTo(const PlaybackCase& c, std::ostream* os) {
  *os << c.what;
}

class PlaybackRefreshes : public ::testing::TestWithParam<PlaybackCase> {};

// Playback at 30 pages a second or slower shows every page; faster, the
// refreshes catch pages as evenly as their moments fall, as a monitor would.
TEST_P(PlaybackRefreshes, RefreshesCatchPagesAsAMonitorWould) {
  const PlaybackCase& c = GetParam();
  std::vector<int> shown = shownPictures(c.pageTicks, 41);
  shown.erase(shown.begin());
  for (std::size_t i = 1; i < shown.size(); ++i) {
    EXPECT_GE(shown[i] - shown[i - 1], c.picturesPerRefresh) << "refresh " << i;
    EXPECT_LE(shown[i] - shown[i - 1], c.atMost) << "refresh " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Speeds, PlaybackRefreshes,
                         ::testing::Values(PlaybackCase{"default, 23 steps of 14 ticks", 23 * 14, 1,
                                                        1},
                                           PlaybackCase{"half speed", 46 * 14, 1, 1},
                                           PlaybackCase{"a long pause", 9660 * 2, 1, 1},
                                           PlaybackCase{"double speed, 12 steps", 12 * 14, 1, 2},
                                           PlaybackCase{"the fastest, one step", 14, 21, 22}));

TEST(RefreshPacer, ASlowRefreshGetsAsLongAgainToDrain) {
  RefreshPacer pacer;
  EXPECT_TRUE(pacer.terminalReady(kStart));
  // A link that took 50 ms for one frame is given another 50 ms before the
  // next, so that frames are dropped rather than piled up.
  pacer.refreshed(kStart, kStart + 50ms);
  EXPECT_FALSE(pacer.terminalReady(kStart + 99ms));
  EXPECT_TRUE(pacer.terminalReady(kStart + 100ms));
  // A quick one waits only the shortest gap.
  pacer.refreshed(kStart + 200ms, kStart + 201ms);
  EXPECT_FALSE(pacer.terminalReady(kStart + 200ms + kGap - 1ns));
  EXPECT_TRUE(pacer.terminalReady(kStart + 200ms + kGap));
}

TEST(RefreshPacer, AFrameTheTerminalHasNoRoomForIsDroppedNotQueued) {
  RefreshPacer pacer;
  pacer.refreshed(kStart, kStart + 1ms);
  const HostClock::time_point busy = kStart + kGap + 5ms;
  pacer.dropped(busy);
  EXPECT_FALSE(pacer.terminalReady(busy + kGap - 1ns));
  EXPECT_EQ(pacer.terminalReadyAt(), busy + kGap);
}

TEST(RefreshPacer, SpentMomentsAreNotShownAgain) {
  RefreshPacer pacer;
  EXPECT_TRUE(pacer.showsPictureUntil(0));
  // A picture up from 0 to 1000 ticks took the moments 0, 299, 598 and 897:
  // the next lies at 1196, whatever comes between.
  pacer.spendMomentsUntil(1000);
  EXPECT_FALSE(pacer.showsPictureUntil(1195));
  EXPECT_TRUE(pacer.showsPictureUntil(1196));
  pacer.spendMomentsUntil(1100);
  EXPECT_TRUE(pacer.showsPictureUntil(1196));
}

}  // namespace
}  // namespace ornament
