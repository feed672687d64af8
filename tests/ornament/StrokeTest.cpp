/*
 * Draws single strokes on a recording machine and checks the dots, polls, pages and fields they
 * leave behind. A test builds a StrokeRun, calls drawStroke on its drawer, then reads the
 * recorder's plots along with the drawer's fields and the shared DrawingState. Plots are kept in
 * drawing order, six to a step, so with both counted from 0, dot i of step n is plots[n * 6 + i].
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <ostream>

#include "frame/FramePresenter.h"
#include "frame/StartUp.h"
#include "ornament/StrokeDrawer.h"
#include "tests/TestSupport.h"
#include "x87/ExtendedTrig.h"

namespace ornament {
namespace {

using testing::Machine;
using testing::Plot;

struct StrokeRun {
  explicit StrokeRun(float x1, float y1, float x2, float y2, std::vector<ScheduledKey> keys = {})
      : machine(std::move(keys)), drawer(machine.display, state) {
    // The end points go in after startUp, which also works on the state, so nothing it does there
    // can replace them.
    startUp(machine.display, state);
    state.strokeX1 = x1;
    state.strokeY1 = y1;
    state.strokeX2 = x2;
    state.strokeY2 = y2;
  }
  // The drawer is built from machine.display and state, and members are initialised in declaration
  // order, so it has to stay last.
  Machine machine;
  DrawingState state;
  StrokeDrawer drawer;
};

// The expected angle is kept as float bits, so a result wrong only in its last bit still fails.
struct AngleCase {
  float dx, dy;
  std::uint32_t angleBits;
};
// What a case tries, as ctest lists it.
std::string describe(const AngleCase& c) {
  return "dx " + std::to_string(static_cast<int>(c.dx)) + " dy " +
         std::to_string(static_cast<int>(c.dy));
}
// GoogleTest finds this through the argument's namespace, so it must stay in the same one as
// AngleCase.
void PrintTo(const AngleCase& c, std::ostream* os) {
  *os << describe(c);
}

class StrokeAngle : public ::testing::TestWithParam<AngleCase> {};

TEST_P(StrokeAngle, TurnsTheSegmentIntoADirectionBetweenZeroAndTwoPi) {
  const AngleCase c = GetParam();
  const AllowComputedTrig diagonalsAreNotTheProgramsStrokes;
  StrokeRun run(300, 200, 300 + c.dx, 200 + c.dy);
  run.drawer.drawStroke();
  EXPECT_EQ(std::bit_cast<std::uint32_t>(run.drawer.fields().strokeAngle), c.angleBits)
      << run.drawer.fields().strokeAngle;
}

// Half turns use the program's pi, 0x40490F4F or about 3.141559, while a diagonal's eighth turn is
// the true 0.785398: dx -1 dy 1 gives 3.141559 - 0.785398 = 2.356161.
INSTANTIATE_TEST_SUITE_P(
    Directions, StrokeAngle,
    ::testing::Values(AngleCase{0, 150, 0x3FC90F4F},   // pi/2
                      AngleCase{0, -150, 0x4096CB7B},  // pi/2 + pi
                      AngleCase{-150, 0, 0x40490F4F},  // pi
                      AngleCase{150, 0, 0},            // 0
                      AngleCase{1, -1, std::bit_cast<std::uint32_t>(5.4977207f)},
                      AngleCase{-1, 1, std::bit_cast<std::uint32_t>(2.3561611f)},
                      AngleCase{-1, -1, std::bit_cast<std::uint32_t>(3.9269576f)}));

TEST(Stroke, OfLength150Takes93StepsOfSixDotsEach) {
  for (auto [dx, dy] : {std::pair{0.f, 150.f}, {0.f, -150.f}, {150.f, 0.f}, {-150.f, 0.f}}) {
    StrokeRun run(75, 75, 75 + dx, 75 + dy);
    run.drawer.drawStroke();
    EXPECT_EQ(run.machine.recorder.polls, 93);
    EXPECT_EQ(run.machine.recorder.plots.size(), 558u);
    EXPECT_EQ(run.drawer.fields().strokeLength, 150.0f);
    // The position ends just past the length of 150.
    EXPECT_NEAR(run.drawer.fields().strokePos, 150.116, 0.0005);
    // 93 = 15 * 6 + 3 places on in the cycle 1..6, from 0.
    EXPECT_EQ(run.state.drawPage, 3);
  }
}

// Dots 0 and 3 are the same axis point, one unit along, and the two arms mirror each other about x
// = 75. The program's pi/2 falls short by about 0.0000166, which near 75 rounds to two float
// steps, hence 75.000015.
TEST(Stroke, FirstStepOfTheUpwardStrokeFromTheFirstTile) {
  StrokeRun run(75, 75, 75, 225);
  run.drawer.drawStroke();
  const auto& plots = run.machine.recorder.plots;
  const float expected[6][2] = {{75.0000f, 76.0000f}, {75.4866f, 75.9681f}, {75.9607f, 75.8735f},
                                {75.0000f, 76.0000f}, {74.5135f, 75.9681f}, {74.0394f, 75.8736f}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_NEAR(plots[i].x, expected[i][0], 0.00005) << "dot " << i;
    EXPECT_NEAR(plots[i].y, expected[i][1], 0.00005) << "dot " << i;
    EXPECT_EQ(plots[i].colour, 9);
    EXPECT_EQ(plots[i].page, 1);
  }
  // cos(pi/2) is not 0 with the program's pi.
  EXPECT_EQ(plots[0].x, 75.000015f);
}

// Dots per step are plotted in fan order: the axis point, then two dots that
// lie behind it (towards the start) while the curl is negative, ahead after.
TEST(Stroke, CurlTurnsRoundAfterTheFirstStepPastTheMiddle) {
  StrokeRun run(75, 75, 75, 225);
  run.drawer.drawStroke();
  const auto& plots = run.machine.recorder.plots;
  for (int step = 0; step < 93; ++step) {
    const Plot& axis = plots[step * 6];
    const Plot& outer = plots[step * 6 + 2];
    const bool behind = outer.y < axis.y;
    // The stroke runs upward in y, so a smaller y means behind. Step index 46, at 75.160, is the
    // first past the middle and still curls back; index 47 is the first to curl ahead.
    EXPECT_EQ(behind, step < 47) << "step " << step + 1 << " at " << axis.y - 75;
  }
  EXPECT_NEAR(plots[46 * 6].y - 75, 75.160, 0.0005);
  EXPECT_LT(plots[45 * 6].y - 75, 75);
}

TEST(Stroke, DotsStayWithinTheBandAndBetweenTheEnds) {
  StrokeRun run(75, 75, 75, 225);
  run.drawer.drawStroke();
  double farthest = 0, first = 1e9, last = -1e9;
  for (const Plot& p : run.machine.recorder.plots) {
    farthest = std::max(farthest, std::abs(double(p.x) - 75));
    first = std::min(first, double(p.y) - 75);
    last = std::max(last, double(p.y) - 75);
  }
  // Bounds on both sides make a stroke that is too narrow fail as well as one too wide.
  EXPECT_LT(farthest, 45.88);
  EXPECT_GT(farthest, 45.5);
  // The lowest dot is not the first axis point at 1 but the outer dot curled back behind it, at
  // 75.8735 - 75.
  EXPECT_NEAR(first, 0.87, 0.005);
  EXPECT_NEAR(last, 149.83, 0.005);
}

TEST(Stroke, LeavesItsEndPointsAsTheCallerSetThem) {
  StrokeRun run(525, 75, 375, 75);
  run.drawer.drawStroke();
  EXPECT_EQ(run.state.strokeX1, 525);
  EXPECT_EQ(run.state.strokeY1, 75);
  EXPECT_EQ(run.state.strokeX2, 375);
  EXPECT_EQ(run.state.strokeY2, 75);
  // Drawn again at once, the same dots come out.
  const auto firstRun = run.machine.recorder.plots;
  // The page cycle runs on from 3 instead of starting over, so only positions are compared, not
  // pages.
  run.machine.recorder.plots.clear();
  run.drawer.drawStroke();
  ASSERT_EQ(run.machine.recorder.plots.size(), firstRun.size());
  for (std::size_t i = 0; i < firstRun.size(); ++i) {
    EXPECT_EQ(run.machine.recorder.plots[i].x, firstRun[i].x);
    EXPECT_EQ(run.machine.recorder.plots[i].y, firstRun[i].y);
  }
}

TEST(Stroke, ReversedStrokePutsItsDotsElsewhere) {
  StrokeRun forward(75, 75, 75, 225), backward(75, 225, 75, 75);
  forward.drawer.drawStroke();
  backward.drawer.drawStroke();
  EXPECT_NE(forward.machine.recorder.plots[6].y, backward.machine.recorder.plots.back().y);
  // One unit from the start at 225 towards 75.
  EXPECT_NEAR(backward.machine.recorder.plots[0].y, 224, 1e-4);
}

// A step plots its six dots before it polls, so a key read at poll 1 still leaves one full step.
TEST(Stroke, EnterAtTheFirstFrameStopsItAfterSixDots) {
  StrokeRun run(75, 75, 75, 225, testing::keysAtPoll(1, {keys::kEnter}));
  EXPECT_THROW(run.drawer.drawStroke(), DrawingAbandoned);
  EXPECT_EQ(run.machine.recorder.plots.size(), 6u);
  EXPECT_EQ(run.machine.recorder.polls, 1);
}

}  // namespace
}  // namespace ornament
