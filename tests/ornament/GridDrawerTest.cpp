#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "frame/FramePresenter.h"
#include "frame/Program.h"
#include "frame/StartUp.h"
#include "ornament/GridDrawer.h"
#include "record/IndexedPng.h"
#include "tests/PngFixtures.h"
#include "tests/TestSupport.h"

namespace ornament {
namespace {

using testing::Machine;
using testing::Plot;

constexpr int kStrokeFrames = 93, kRosetteFrames = 227, kMotifFrames = 1879;

struct OrnamentRun {
  OrnamentRun() {
    startUp(machine.display, state);
    drawOrnament(machine.display, state);
  }
  Machine machine;
  DrawingState state;
};

const OrnamentRun& fullRun() {
  static const OrnamentRun run;
  return run;
}

// The drawer calls of the run, one per run of frames of one colour.
struct DrawerCall {
  int colour;
  int frames;
  const Plot* first;
};

std::vector<DrawerCall> drawerCalls(const std::vector<Plot>& plots) {
  std::vector<DrawerCall> calls;
  int frame = -1;
  for (const Plot& p : plots) {
    const bool newCall = calls.empty() || p.colour != calls.back().colour ||
                         (p.frame != frame && p.frame - (calls.back().first->frame) >=
                                                  (p.colour == 9 ? kStrokeFrames : kRosetteFrames));
    if (newCall) calls.push_back({p.colour, 0, &p});
    if (p.frame != frame) ++calls.back().frames;
    frame = p.frame;
  }
  return calls;
}

TEST(GridDrawer, Draws72StrokesAnd45RosettesIn16911Frames) {
  const OrnamentRun& run = fullRun();
  EXPECT_EQ(run.machine.recorder.polls, 16911);
  EXPECT_EQ(run.machine.recorder.plots.size(), 72u * 558 + 45u * 2920);
  const auto calls = drawerCalls(run.machine.recorder.plots);
  ASSERT_EQ(calls.size(), 117u);
  int strokes = 0, rosettes = 0;
  for (const DrawerCall& call : calls) {
    EXPECT_EQ(call.frames, call.colour == 9 ? kStrokeFrames : kRosetteFrames);
    (call.colour == 9 ? strokes : rosettes)++;
  }
  EXPECT_EQ(strokes, 72);
  EXPECT_EQ(rosettes, 45);
  EXPECT_EQ(run.state.tileSize, 150);
  EXPECT_EQ(run.state.rosetteRadius, 75);
}

// Where each drawer call of a motif starts: the first dot of a stroke lies
// one unit from its start point towards its end; a rosette's first ring dot
// lies rosetteRadius to the right of its centre.
TEST(GridDrawer, MotifCallsInOrderAndGridPositions) {
  const auto calls = drawerCalls(fullRun().machine.recorder.plots);
  struct Expected {
    int colour;
    float x, y;
  };
  const float S = 150;
  auto motif = [&](float X, float Y) {
    return std::vector<Expected>{{9, X, Y + 1},
                                 {9, X, Y - 1},
                                 {12, X + S + 75, Y},
                                 {12, X + 75, Y},
                                 {9, X + S - 1, Y},
                                 {9, X - S + 1, Y},
                                 {9, X + S, Y + S + 1},
                                 {9, X + S, Y + S - 1},
                                 {12, X + 2 * S + 75, Y + S},
                                 {12, X + S + 75, Y + S},
                                 {9, X + 2 * S - 1, Y + S},
                                 {9, X + 1, Y + S},
                                 {12, X + S + 75, Y + S}};
  };
  const float positions[9][2] = {{75, 75},   {375, 75}, {675, 75},  {75, 375}, {375, 375},
                                 {675, 375}, {75, 675}, {375, 675}, {675, 675}};
  for (int tile = 0; tile < 9; ++tile) {
    const auto expected = motif(positions[tile][0], positions[tile][1]);
    for (int i = 0; i < 13; ++i) {
      const DrawerCall& call = calls[tile * 13 + i];
      EXPECT_EQ(call.colour, expected[i].colour) << "tile " << tile << " call " << i + 1;
      EXPECT_NEAR(call.first->x, expected[i].x, 0.001) << "tile " << tile << " call " << i + 1;
      EXPECT_NEAR(call.first->y, expected[i].y, 0.001) << "tile " << tile << " call " << i + 1;
    }
  }
}

TEST(GridDrawer, TileMotifLeavesTheTilePositionAsItFoundIt) {
  Machine m;
  DrawingState state;
  startUp(m.display, state);
  state.tileSize = 150;
  state.rosetteRadius = 75;
  state.tileX = 375;
  state.tileY = 75;
  GridDrawer scene(m.display, state);
  scene.drawTileMotif();
  EXPECT_EQ(state.tileX, 375);
  EXPECT_EQ(state.tileY, 75);
  EXPECT_EQ(m.recorder.polls, kMotifFrames);
  // The stroke and rosette fields keep the values set last: the second
  // unit's centre.
  EXPECT_EQ(state.rosetteX, 525);
  EXPECT_EQ(state.rosetteY, 225);
  EXPECT_EQ(state.strokeX1, 375);
  EXPECT_EQ(state.strokeX2, 525);
}

TEST(GridDrawer, WhatFallsOnTheScreen) {
  const auto& plots = fullRun().machine.recorder.plots;
  std::map<int, int> shownPerMotif;
  for (const Plot& p : plots) {
    if (p.pixelX < 0) continue;
    const int motif = p.frame / kMotifFrames;
    ++shownPerMotif[motif];
    if (motif == 2 || motif == 5) {
      // The motifs at x = 675 reach in only with the left arm of their first
      // unit and a few dots of the rosette at their tile position.
      const bool leftArm = p.colour == 9 && p.x >= 525 && p.x < 601;
      EXPECT_TRUE(leftArm || (p.colour == 12 && p.pixelX == 319)) << p.x << " " << p.y;
    }
  }
  for (int motif : {6, 7, 8}) EXPECT_EQ(shownPerMotif[motif], 0) << motif;
  for (int motif : {0, 1, 2, 3, 4, 5}) EXPECT_GT(shownPerMotif[motif], 0) << motif;
}

TEST(GridDrawer, SecondCentreRosetteLandsOnePageEarlier) {
  const auto calls = drawerCalls(fullRun().machine.recorder.plots);
  const DrawerCall& first = calls[9];    // call 10 of the first motif
  const DrawerCall& second = calls[12];  // call 13, the same centre
  EXPECT_EQ(second.first->frame - first.first->frame, 413);
  EXPECT_EQ(second.first->x, first.first->x);
  // Batches: 413 = 68 * 6 + 5 frames later, so one page back in the cycle.
  const Plot& spokeOfFirst = *(first.first + 280);
  const Plot& spokeOfSecond = *(second.first + 280);
  EXPECT_EQ(spokeOfSecond.x, spokeOfFirst.x);
  EXPECT_EQ((spokeOfFirst.page - 1 + 6 - 1) % 6 + 1, spokeOfSecond.page);
}

// The eight pages after the whole program drew the ornament, against pages
// kept from a run checked by eye. A failing page is written beside the test
// for a person to look at.
TEST(GridDrawer, PagesMatchTheStoredPictures) {
  const Screen& screen = fullRun().machine.display.screen();
  const std::filesystem::path golden = ORNAMENT_SOURCE_DIR "/tests/golden";
  const std::filesystem::path actual = std::filesystem::current_path() / "actual";
  for (int page = 0; page < kPageCount; ++page) {
    const std::string name = "page" + std::to_string(page) + ".png";
    const auto expected = testing::readPalettePng(golden / name);
    ASSERT_TRUE(expected) << golden / name;
    const Page& pixels = screen.page(page);
    const bool same =
        std::equal(pixels.begin(), pixels.end(), expected->pixels.begin(), expected->pixels.end());
    if (!same) {
      std::filesystem::create_directories(actual);
      const Status written = writePagePng(pixels, actual / name);
      EXPECT_TRUE(written) << (written ? "" : written.error());
    }
    EXPECT_TRUE(same) << name << " differs; the actual page is in " << actual / name;
  }
}

}  // namespace
}  // namespace ornament
