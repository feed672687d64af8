/*
 * Draws single rosettes on a recording machine and checks the dots, frames and pages that come
 * out. Each run is started up, given a centre and a radius of 75, and then drawn by drawRosette.
 * The recorder keeps the dots in plotting order: seven ring passes of 40, then 220 spoke passes of
 * 12, with one poll after each pass. The tests find a dot by its place in that order, so a change
 * in the number or order of dots shifts every later index.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "frame/FramePresenter.h"
#include "frame/StartUp.h"
#include "ornament/RosetteDrawer.h"
#include "tests/TestSupport.h"

namespace ornament {
namespace {

using testing::Machine;
using testing::Plot;

constexpr int kRingPlots = 280, kSpokePassPlots = 12;

struct RosetteRun {
  RosetteRun(float x, float y, std::vector<ScheduledKey> keys = {})
      : machine(std::move(keys)), drawer(machine.display, state) {
    // Start-up comes before the fields are set, so nothing it writes to the state can replace the
    // radius and centre given here.
    startUp(machine.display, state);
    state.rosetteRadius = 75;
    state.rosetteX = x;
    state.rosetteY = y;
  }
  // Distance from the centre of the first dot of spoke pass n (from 0).
  double spokePassRadius(int pass) const {
    // Pass 111, for example, begins at dot 280 + 111 * 12 = 1612.
    const Plot& p = machine.recorder.plots[kRingPlots + pass * kSpokePassPlots];
    return std::hypot(double(p.x) - state.rosetteX, double(p.y) - state.rosetteY);
  }
  // Members are built in the order declared, and the drawer is constructed from the display and
  // the state, so it has to stay last.
  Machine machine;
  DrawingState state;
  RosetteDrawer drawer;
};

TEST(Rosette, Makes227FramesAnd2920Dots) {
  RosetteRun run(225, 75);
  run.drawer.drawRosette();
  EXPECT_EQ(run.machine.recorder.polls, 227);
  EXPECT_EQ(run.machine.recorder.plots.size(), 2920u);
  // 227 = 37 * 6 + 5 places on in the cycle, from 0.
  EXPECT_EQ(run.state.drawPage, 5);
  for (const Plot& p : run.machine.recorder.plots) EXPECT_EQ(p.colour, 12);
}

TEST(Rosette, RingDotsFromTheCentreAt225And75) {
  RosetteRun run(225, 75);
  run.drawer.drawRosette();
  const auto& plots = run.machine.recorder.plots;
  EXPECT_EQ(plots[0].x, 300);
  EXPECT_EQ(plots[0].y, 75);
  EXPECT_NEAR(plots[1].x, 299.0767, 0.00005);
  EXPECT_NEAR(plots[1].y, 86.7325, 0.00005);
  // Ten steps of the ring angle fall short of pi/2.
  EXPECT_NEAR(plots[10].x, 225.0012, 0.00005);
  // The shortfall is about 0.000017 radians. That moves x by 75 times as much, 0.0012, but changes
  // the sine by only about 1e-10, so y rounds to exactly 150.
  EXPECT_EQ(plots[10].y, 150);
}

TEST(Rosette, RingIsTheSameInAllSevenPassesAndDoesNotCloseOnItself) {
  RosetteRun run(225, 75);
  run.drawer.drawRosette();
  const auto& plots = run.machine.recorder.plots;
  for (int pass = 1; pass < 7; ++pass) {
    // Equality is exact: a pass that carried its angle on from the one before would be shifted by
    // the shortfall of a whole turn.
    for (int dot = 0; dot < 40; ++dot) {
      EXPECT_EQ(plots[pass * 40 + dot].x, plots[dot].x);
      EXPECT_EQ(plots[pass * 40 + dot].y, plots[dot].y);
    }
  }
  for (int dot = 1; dot < 40; ++dot)
    EXPECT_FALSE(plots[dot].x == plots[0].x && plots[dot].y == plots[0].y) << dot;
  // The seven passes land on the pages 1, 0, 1, 2, 3, 4, 5 of the start of a run.
  const int pages[7] = {1, 0, 1, 2, 3, 4, 5};
  for (int pass = 0; pass < 7; ++pass) EXPECT_EQ(plots[pass * 40].page, pages[pass]);
}

TEST(Rosette, FirstSpokePassDotsInOrder) {
  RosetteRun run(225, 75);
  run.drawer.drawRosette();
  // The dots lie on eight spokes 45 degrees apart. Dots 0 and 1 coincide at pi/20, dots 2 and 3
  // lie 45 degrees to either side, dots 4 and 5 lie 90 degrees to either side, and dots 6 to 11
  // are the same six turned by half a circle.
  const float expected[12][2] = {
      {299.0668f, 86.7309f},  {299.0668f, 86.7309f},  {269.0786f, 135.6677f},
      {285.6685f, 30.9224f},  {213.2703f, 149.0670f}, {236.7321f, 0.9334f},
      {150.9328f, 63.2716f},  {150.9328f, 63.2716f},  {180.9194f, 14.3337f},
      {164.3330f, 119.0796f}, {236.7272f, 0.9326f},   {213.2703f, 149.0670f}};
  for (int i = 0; i < 12; ++i) {
    const Plot& p = run.machine.recorder.plots[kRingPlots + i];
    EXPECT_NEAR(p.x, expected[i][0], 0.00006) << "dot " << i;
    EXPECT_NEAR(p.y, expected[i][1], 0.00006) << "dot " << i;
  }
}

TEST(Rosette, SpokesShrinkToTheCentreTurnAndGrowBackToTheRing) {
  RosetteRun run(225, 75);
  run.drawer.drawRosette();
  EXPECT_NEAR(run.spokePassRadius(0), 74.99, 0.00005);
  EXPECT_NEAR(run.spokePassRadius(111), 1.3176, 0.00005);        // the pass of the turn
  EXPECT_NEAR(run.spokePassRadius(112), 1.3182, 0.00005);        // first growing pass
  EXPECT_NEAR(run.spokePassRadius(219), 74.987, 0.0005);         // the last pass
  EXPECT_NEAR(run.drawer.fields().spokeRadius, 75.027, 0.0005);  // reached, not plotted
  // This is pi/20 + pi/8 with the program's pi, the base angle after the turn.
  EXPECT_EQ(run.drawer.fields().spokeBaseAngle, 0.54977286f);
  // Radii shrink, then grow; none is plotted at or below 0.75 or at or above 75.
  for (int pass = 1; pass < 220; ++pass) {
    const double r = run.spokePassRadius(pass), before = run.spokePassRadius(pass - 1);
    EXPECT_TRUE(pass < 112 ? r < before : r > before) << pass;
    EXPECT_GT(r, 0.75);
    EXPECT_LT(r, 75);
  }
}

TEST(Rosette, SpokesAfterTheTurnLieHalfwayBetweenThoseBefore) {
  // With the centre at the origin, atan2 of a dot's own coordinates is its spoke's angle.
  RosetteRun run(0, 0);
  run.drawer.drawRosette();
  const float pi = run.state.pi;
  auto angleOf = [&](int pass, int dot) {
    const Plot& p = run.machine.recorder.plots[kRingPlots + pass * kSpokePassPlots + dot];
    return std::atan2(double(p.y), double(p.x));
  };
  EXPECT_NEAR(angleOf(0, 0), pi / 20.0, 1e-5);
  EXPECT_NEAR(angleOf(150, 0), pi / 20.0 + pi / 8.0, 1e-5);
}

TEST(Rosette, OutsideTheWindowChangesNoPixelButMakesEveryFrame) {
  RosetteRun run(1000, 1000);
  run.drawer.drawRosette();
  EXPECT_EQ(run.machine.recorder.polls, 227);
  for (const Plot& p : run.machine.recorder.plots) EXPECT_EQ(p.pixelX, -1);
  for (int page = 0; page < kPageCount; ++page)
    for (auto pixel : run.machine.display.screen().page(page)) ASSERT_EQ(pixel, 0);
}

TEST(Rosette, EnterStopsItAtOnce) {
  // The key is read at the ninth poll, after the ninth pass is plotted, so 280 + 2 * 12 = 304 dots
  // remain.
  RosetteRun run(225, 75, testing::keysAtPoll(9, {keys::kEnter}));
  EXPECT_THROW(run.drawer.drawRosette(), DrawingAbandoned);
  // Seven ring passes and two spoke passes were drawn before the ninth frame.
  EXPECT_EQ(run.machine.recorder.plots.size(), std::size_t(kRingPlots + 2 * kSpokePassPlots));
}

}  // namespace
}  // namespace ornament
