#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <iomanip>
#include <limits>
#include <ostream>
#include <sstream>

#include "frame/FramePresenter.h"
#include "frame/Playback.h"
#include "frame/Program.h"
#include "frame/StartUp.h"
#include "tests/TestSupport.h"
#include "x87/Arithmetic.h"

namespace ornament {
namespace {

using testing::keysAtPoll;
using testing::Machine;
using namespace std::string_literals;

TEST(Arithmetic, ToIntegerRoundsToNearestWithTiesToEven) {
  const std::pair<float, long> cases[] = {{0.5f, 0},   {1.5f, 2}, {2.5f, 2}, {-0.5f, 0},
                                          {-1.5f, -2}, {2.4f, 2}, {2.6f, 3}, {6.0f, 6}};
  for (auto [value, expected] : cases) EXPECT_EQ(toInteger(value), expected) << value;
  // Beyond the 64-bit integers, infinite or NaN: the x87's integer indefinite.
  for (float value : {1e30f, -1e30f, 0x1p63f, INFINITY, -INFINITY, NAN})
    EXPECT_EQ(toInteger(value), INT64_MIN) << value;
  EXPECT_EQ(toInteger(-0x1p62f), -(std::int64_t{1} << 62));
}

TEST(StartUp, DrawsOnPage1OfABlankGraphicsScreenThroughTheProgramsWindow) {
  Machine m;
  DrawingState state;
  m.display.printText("before");
  startUp(m.display, state);
  EXPECT_EQ(m.display.screen().mode(), ScreenMode::Graphics);
  // The window's corners, (0, 1) and (600, 400), fall on the page's corners,
  // y growing upwards; nothing is shown until the first frame.
  m.display.plotPoint(0, 1, 9);
  m.display.plotPoint(600, 400, 12);
  const Page& page1 = m.display.screen().page(1);
  EXPECT_EQ(page1[(kScreenHeightPx - 1) * kScreenWidthPx], 9);
  EXPECT_EQ(page1[kScreenWidthPx - 1], 12);
  for (int page : {0, 2, 3, 4, 5, 6, 7})
    EXPECT_EQ(
        std::count(m.display.screen().page(page).begin(), m.display.screen().page(page).end(), 0),
        kScreenWidthPx * kScreenHeightPx)
        << "page " << page;
  EXPECT_EQ(m.display.screen().visiblePage(), 0);
  // The program's own pi, not float(M_PI): the strokes' angles come out of it.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(state.pi), 0x40490F4Fu);
  EXPECT_EQ(state.frameDelay, 23);
}

// Batch k is drawn between calls k-1 and k; returns the page each batch of a
// run of `calls` presentFrames ends up on (-1: on none), from the pixels.
std::vector<std::vector<int>> pagesHoldingBatches(int calls) {
  Machine m;
  DrawingState state;
  startUp(m.display, state);
  // Batch k is one dot in column k, so the pages show where each batch went.
  for (int batch = 1; batch <= calls + 1; ++batch) {
    m.display.plotPoint(float(batch) * 600 / 319, 200, 9);
    if (batch <= calls) presentFrame(m.display, state);
  }
  std::vector<std::vector<int>> holders(calls + 2);
  for (int page = 0; page < kPageCount; ++page)
    for (int batch = 1; batch <= calls + 1; ++batch)
      if (m.display.screen().page(page)[100 * kScreenWidthPx + batch])
        holders[batch].push_back(page);
  return holders;
}

TEST(PresentFrame, SpreadsBatchesOverPagesOneToSix) {
  const auto holders = pagesHoldingBatches(20);
  // Page 0 holds a copy of the page shown last, by call 20: page 1, as it was
  // before batch 21 was drawn on it.
  EXPECT_EQ(holders[1], (std::vector<int>{0, 1}));
  // Batch 2 goes to page 0 and is overwritten by the copy of page 1 at call 2.
  EXPECT_EQ(holders[2], (std::vector<int>{}));
  for (int batch = 3; batch <= 21; ++batch) {
    std::vector<int> expected{(batch - 3) % 6 + 1};
    if (expected[0] == 1 && batch <= 20) expected.insert(expected.begin(), 0);
    EXPECT_EQ(holders[batch], expected) << "batch " << batch;
  }
}

TEST(PresentFrame, ShowsPage0ThenCyclesOneToSix) {
  Machine m;
  DrawingState state;
  startUp(m.display, state);
  m.recorder.events.clear();
  const int shown[9] = {0, 1, 2, 3, 4, 5, 6, 1, 2};
  const float after[9] = {1, 2, 3, 4, 5, 6, 1, 2, 3};
  for (int call = 0; call < 9; ++call) {
    presentFrame(m.display, state);
    EXPECT_EQ(m.display.activePage(), shown[call]);
    EXPECT_EQ(state.drawPage, after[call]);
    const std::string page = std::to_string(shown[call]);
    const std::vector<std::string> expected{"pages " + page + " 0", "copy " + page + " 0", "poll"};
    EXPECT_EQ(std::vector<std::string>(m.recorder.events.begin() + call * 3,
                                       m.recorder.events.begin() + call * 3 + 3),
              expected);
  }
}

TEST(PresentFrame, OnlyEnterEndsTheDrawingAndKeysAreReadOnePerCall) {
  Machine m(keysAtPoll(1, {keys::kEscape, keys::kLeft, characterKey('a'), keys::kEnter}));
  DrawingState state;
  startUp(m.display, state);
  for (int call = 1; call <= 3; ++call) EXPECT_NO_THROW(presentFrame(m.display, state));
  EXPECT_THROW(presentFrame(m.display, state), DrawingAbandoned);
  // Enter is tested after the page moved on.
  EXPECT_EQ(state.drawPage, 4);
}

struct SpeedCase {
  float before;
  KeyCode key;
  float after;
  std::uint64_t steps;
};
// What a case tries, as ctest lists it.
std::string describe(const SpeedCase& c) {
  std::ostringstream text;
  const std::string key = testing::keyName(c.key);
  text << (key == "." ? "no key" : key) << " at " << c.before;
  return text.str();
}
void PrintTo(const SpeedCase& c, std::ostream* os) {
  *os << describe(c);
}

class SpeedKeys : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(SpeedKeys, ChangeThePauseOfTheSameCycle) {
  const SpeedCase c = GetParam();
  Machine m(keysAtPoll(1, {c.key}));
  DrawingState state;
  state.frameDelay = c.before;
  pollSpeedKeys(m.display, state);
  EXPECT_EQ(state.frameDelay, c.after);
  EXPECT_EQ(m.recorder.pauses, (std::vector<std::uint64_t>{c.steps}));
}

INSTANTIATE_TEST_SUITE_P(
    Playback, SpeedKeys,
    ::testing::Values(SpeedCase{23, keys::kLeft, 46, 46}, SpeedCase{23, keys::kRight, 11.5f, 12},
                      SpeedCase{11.5f, keys::kRight, 5.75f, 6},
                      SpeedCase{2.875f, keys::kRight, 1.4375f, 2},
                      SpeedCase{1.4375f, keys::kRight, 1, 1}, SpeedCase{1, keys::kRight, 1, 1},
                      SpeedCase{1, keys::kLeft, 2, 2}, SpeedCase{23, characterKey('K'), 23, 23},
                      SpeedCase{23, characterKey('M'), 23, 23}, SpeedCase{23, keys::kEnter, 23, 23},
                      SpeedCase{23, keys::kUp, 23, 23}, SpeedCase{23, "", 23, 23}));

struct CountdownCase {
  float frameDelay;
  std::uint64_t steps;
};
// What a case tries, as ctest lists it.
std::string describe(const CountdownCase& c) {
  std::ostringstream text;
  text << "delay " << std::fixed << std::setprecision(0) << c.frameDelay;
  return text.str();
}
void PrintTo(const CountdownCase& c, std::ostream* os) {
  *os << describe(c);
}

// The pause as the program writes it: a single count, decremented before
// the test, at least once.
std::uint64_t literalCountdown(float frameDelay) {
  float waitCount = frameDelay;
  std::uint64_t steps = 0;
  do {
    waitCount = float(ext(waitCount) + -1);
    ++steps;
  } while (waitCount > 0);
  return steps;
}

TEST(Playback, CountsAsManyStepsAsTheLiteralCountdownRuns) {
  std::vector<float> delays{1, 23, 11.5f, 5.75f, 2.875f, 1.4375f, 0.71875f, 12058624};
  // Every eighth from 1 to 200, and values just beside whole numbers.
  for (int eighths = 8; eighths <= 1600; ++eighths) delays.push_back(float(eighths) / 8);
  for (float whole : {2.0f, 3.0f, 23.0f, 46.0f, 4096.0f, 1048576.0f}) {
    delays.push_back(std::nextafter(whole, 0.0f));
    delays.push_back(std::nextafter(whole, 1e9f));
  }
  for (float delay : delays) EXPECT_EQ(countdownSteps(delay), literalCountdown(delay)) << delay;
}

// Where the literal countdown would no longer end, the pause has its bound.
class Countdown : public ::testing::TestWithParam<CountdownCase> {};

TEST_P(Countdown, StopsAtTheBoundWhereTheLiteralCountdownWouldNotEnd) {
  EXPECT_EQ(countdownSteps(GetParam().frameDelay), GetParam().steps);
}

INSTANTIATE_TEST_SUITE_P(Playback, Countdown,
                         ::testing::Values(CountdownCase{16777216, kMaxPauseSteps},
                                           // From here a decrement by 1 no longer changes a single.
                                           CountdownCase{24117248, kMaxPauseSteps},
                                           CountdownCase{std::numeric_limits<float>::infinity(),
                                                         kMaxPauseSteps}));

TEST(Playback, ManyLeftArrowsNeverHang) {
  std::vector<ScheduledKey> keys;
  for (int i = 1; i <= 140; ++i) keys.push_back({RunMoment::poll(i * 2 - 1), keys::kLeft});
  keys.push_back({RunMoment::poll(281), keys::kEscape});
  Machine m(keys);
  DrawingState state;
  startUp(m.display, state);
  EXPECT_THROW(playLoop(m.display, state), ProgramEnded);
  EXPECT_TRUE(std::isinf(state.frameDelay));
  EXPECT_EQ(m.recorder.pauses.size(), 140u);
  EXPECT_EQ(m.recorder.pauses[0], 46u);
  EXPECT_EQ(m.recorder.pauses.back(), kMaxPauseSteps);
}

TEST(Playback, CyclesPagesOneToSixWithTwoPollsPerPage) {
  Machine m(keysAtPoll(25, {keys::kEscape}));
  DrawingState state;
  startUp(m.display, state);
  state.drawPage = 4;  // whatever the drawing left
  m.recorder.events.clear();
  EXPECT_THROW(playLoop(m.display, state), ProgramEnded);
  std::vector<std::string> expected;
  for (int cycle = 0; cycle < 12; ++cycle) {
    expected.push_back("copy " + std::to_string(cycle % 6 + 1) + " 0");
    expected.insert(expected.end(), {"poll", "wait 23", "poll"});
  }
  // Esc read by the speed poll ends the program before the pause.
  expected.insert(expected.end(), {"copy 1 0", "poll \x1b", "end"});
  EXPECT_EQ(m.recorder.events, expected);
}

TEST(Playback, KeysAreTakenAlternatelyByTheTwoPolls) {
  // Enter read by the speed poll is ignored; Esc read by the Enter poll too.
  Machine m(keysAtPoll(1, {keys::kEnter, keys::kEscape, keys::kRight, keys::kEnter}));
  DrawingState state;
  startUp(m.display, state);
  m.recorder.events.clear();
  EXPECT_THROW(playLoop(m.display, state), ProgramEnded);
  const std::vector<std::string> expected{"copy 1 0",  "poll \r",  "wait 23",
                                          "poll \x1b", "copy 2 0", "poll \0M"s,
                                          "wait 12",   "poll \r",  "end"};
  EXPECT_EQ(m.recorder.events, expected);
  EXPECT_EQ(state.drawPage, 3);
}

// A person presses a key while a page is shown: it waits in the buffer
// until the speed poll of the next cycle, so one press of an arrow or Esc acts.
TEST(Playback, AKeyTypedWhileAPageIsShownReachesTheSpeedPoll) {
  // Pauses of 23 and then 12 steps: 0 to 322, 322 to 490, 490 to 658.
  const Ticks duringFirstPause = 100;
  Machine m({{RunMoment::time(duringFirstPause), keys::kRight},
             {RunMoment::time(322 + 168 + 50), keys::kEscape}});
  DrawingState state;
  startUp(m.display, state);
  m.recorder.events.clear();
  EXPECT_THROW(playLoop(m.display, state), ProgramEnded);
  const std::vector<std::string> expected{
      "copy 1 0", "poll", "wait 23", "poll", "copy 2 0", "poll \0M"s, "wait 12", "poll",
      "copy 3 0", "poll", "wait 12", "poll", "copy 4 0", "poll \x1b", "end"};
  EXPECT_EQ(m.recorder.events, expected);
  EXPECT_EQ(state.frameDelay, 11.5f);
}

int tinyScene(Display& display, DrawingState& state) {
  display.plotPoint(300, 200, 9);
  presentFrame(display, state);
  display.plotPoint(301, 200, 12);
  presentFrame(display, state);
  return 0;
}

TEST(Program, EnterDuringTheDrawingStartsPlaybackAtPage1) {
  Machine m(keysAtPoll(1, {keys::kEnter}), RunMoment::poll(4));
  EXPECT_THROW(runProgram(m.display, [](Display& d, DrawingState& s) { tinyScene(d, s); }),
               PowerOff);
  const std::vector<std::string> expected{"pages 1 0", "pages 0 0", "copy 0 0",
                                          "poll \r",   "copy 1 0",  "poll",
                                          "wait 23",   "poll",      "copy 2 0"};
  EXPECT_EQ(m.recorder.events, expected);
  // The second batch of the scene was never drawn.
  EXPECT_EQ(m.recorder.plots.size(), 1u);
}

TEST(Program, EscapeInPlaybackEndsWithStatus0AndABlankTextScreen) {
  Machine m(keysAtPoll(3, {keys::kEscape}));
  const int status = runProgram(m.display, [](Display& d, DrawingState& s) { tinyScene(d, s); });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(m.display.screen().mode(), ScreenMode::Text);
  EXPECT_TRUE(m.display.screen().textLines().empty());
  EXPECT_EQ(m.recorder.events.back(), "end");
}

}  // namespace
}  // namespace ornament
