#include <gtest/gtest.h>

#include "display/window/PauseClock.h"

namespace ornament {
namespace {

using namespace std::chrono_literals;

const HostClock::time_point kStart = HostClock::time_point() + 1h;

TEST(PauseClock, StandsStillWhileFrozenAndNeverMakesTheTimeUp) {
  PauseClock clock;
  const Ticks before = clock.now(kStart);
  clock.freeze(kStart);
  EXPECT_EQ(clock.now(kStart + 5s), before);
  clock.thaw(kStart + 5s);
  // Running again from where it stood: one second later it is one second on.
  EXPECT_EQ(clock.now(kStart + 6s), before + kTicksPerSecond);
}

TEST(PauseClock, AHostDeadlineLiesLaterByEveryFrozenSpan) {
  PauseClock clock;
  const Ticks deadline = clock.now(kStart) + kTicksPerSecond;  // one second on
  clock.freeze(kStart + 100ms);
  clock.thaw(kStart + 2100ms);
  clock.freeze(kStart + 2200ms);
  clock.freeze(kStart + 2500ms);  // pressed again while frozen: still from 2.2 s
  clock.thaw(kStart + 3200ms);
  EXPECT_EQ(clock.hostTimeOf(deadline), kStart + 1s + 3s);
  EXPECT_EQ(clock.now(clock.hostTimeOf(deadline)), deadline);
}

}  // namespace
}  // namespace ornament
