#include <gtest/gtest.h>

#include "display/terminal/RefreshPacer.h"

namespace ornament {
namespace {

using namespace std::chrono_literals;

const HostClock::time_point kStart = HostClock::time_point() + 1h;
constexpr auto kPeriod = RefreshPacer::kPeriod;

TEST(RefreshPacer, RefreshesAtMostOncePerPeriod) {
  RefreshPacer pacer;
  EXPECT_TRUE(pacer.due(kStart));
  pacer.refreshed(kStart, kStart + 1ms);
  EXPECT_FALSE(pacer.due(kStart + kPeriod - 1ns));
  EXPECT_TRUE(pacer.due(kStart + kPeriod));
}

TEST(RefreshPacer, ASlowRefreshGetsAsLongAgainToDrain) {
  RefreshPacer pacer;
  // A link that took 50 ms for one frame is given another 50 ms before the
  // next, so that frames are dropped rather than piled up.
  pacer.refreshed(kStart, kStart + 50ms);
  EXPECT_FALSE(pacer.due(kStart + 99ms));
  EXPECT_TRUE(pacer.due(kStart + 100ms));
}

TEST(RefreshPacer, AFrameTheTerminalHasNoRoomForIsDroppedNotQueued) {
  RefreshPacer pacer;
  pacer.refreshed(kStart, kStart + 1ms);
  // At its time the terminal is still busy: that frame is dropped, and the
  // next is tried a whole period later, not at once.
  const HostClock::time_point busy = kStart + kPeriod + 5ms;
  pacer.dropped(busy);
  EXPECT_FALSE(pacer.due(busy + kPeriod - 1ns));
  EXPECT_TRUE(pacer.due(busy + kPeriod));
  EXPECT_EQ(pacer.nextAt(), busy + kPeriod);
}

}  // namespace
}  // namespace ornament
