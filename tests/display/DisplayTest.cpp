/*
 * Drives the display through a simulated machine, or through a scripted backend with a hand-moved
 * clock, and checks what ends up on the pages, in the key buffer and in the wait deadlines. Tests
 * that draw through a window set it after selecting pages, because the first selection switches to
 * graphics and drops an earlier window. Plots go to the active page and reach the visible one by a
 * copy. The key buffer is also tested alone, without a display. Ending the program arrives as a
 * thrown ProgramEnded, so those tests catch it and then look at the screen left behind.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <sstream>

#include "tests/TestSupport.h"

namespace ornament {
namespace {

using testing::Machine;

struct WindowCase {
  float x, y;
  int pixelX, pixelY;  // -1: not plotted
};
// What a case tries, as ctest lists it.
std::string describe(const WindowCase& c) {
  std::ostringstream text;
  text << "x " << c.x << " y " << c.y;
  return text.str();
}
// GoogleTest finds this by its name and argument type when it prints a parameter; without it a
// case would show up as raw bytes.
void PrintTo(const WindowCase& c, std::ostream* os) {
  *os << describe(c);
}

class WindowMapping : public ::testing::TestWithParam<WindowCase> {};

TEST_P(WindowMapping, MapsLogicalPointsToPixelsWithClipping) {
  const WindowCase c = GetParam();
  Machine m;
  m.display.setScreenPages(1, 0);
  m.display.setWindow(0, 1, 600, 400);
  m.display.plotPoint(c.x, c.y, 9);
  // A clipped point is recorded too, with -1 for both coordinates, so one entry is expected either
  // way.
  ASSERT_EQ(m.recorder.plots.size(), 1u);
  EXPECT_EQ(m.recorder.plots[0].pixelX, c.pixelX);
  EXPECT_EQ(m.recorder.plots[0].pixelY, c.pixelY);
  const Page& page = m.display.screen().page(1);
  int lit = 0;
  for (auto v : page) lit += v != 0;
  EXPECT_EQ(lit, c.pixelX < 0 ? 0 : 1);
  // With -1 for both coordinates the index would fall before the start of the page.
  if (c.pixelX >= 0) {
    EXPECT_EQ(page[c.pixelY * kScreenWidthPx + c.pixelX], 9);
  }
}

// A point lands at column x * 319 / 600 and row (400 - y) * 199 / 399, and clipping is judged on
// the rounded pixel. So x -0.9 gives -0.48 and is kept in column 0, while 601 gives 319.53, rounds
// to 320 and is dropped. Likewise y 401 gives -0.499 and stays on row 0, but 402 gives -0.998 and
// is lost. x 300 falls on 159.5 and is expected in column 159.
INSTANTIATE_TEST_SUITE_P(
    Window, WindowMapping,
    ::testing::Values(WindowCase{0, 1, 0, 199}, WindowCase{600, 400, 319, 0},
                      WindowCase{-0.9f, 1, 0, 199}, WindowCase{-10, 200, -1, -1},
                      WindowCase{601, 200, -1, -1}, WindowCase{300, 401, 159, 0},
                      WindowCase{300, 402, -1, -1}, WindowCase{300, 0, 159, 199},
                      WindowCase{300, -1, -1, -1}, WindowCase{75.000015f, 76, 40, 162}));

}  // namespace
}  // namespace ornament

namespace ornament {
namespace {

using testing::keysAtPoll;
using testing::Machine;

int litPixels(const Page& page) {
  int lit = 0;
  for (auto v : page) lit += v != 0;
  return lit;
}

TEST(Display, FirstSetScreenPagesBlanksEveryPageAndForgetsTheWindow) {
  Machine m;
  m.display.setWindow(0, 1, 600, 400);
  m.display.printText("1");
  EXPECT_EQ(m.display.screen().textLines(), (std::vector<std::string>{"1"}));
  m.display.setScreenPages(1, 0);
  EXPECT_EQ(m.display.screen().mode(), ScreenMode::Graphics);
  for (int page = 0; page < kPageCount; ++page)
    EXPECT_EQ(litPixels(m.display.screen().page(page)), 0);
  // No window: coordinates are pixels until the next setWindow.
  m.display.plotPoint(10, 20, 9);
  // Had the first window survived, this point would have landed near column 5, row 190.
  EXPECT_EQ(m.display.screen().page(1)[20 * kScreenWidthPx + 10], 9);
  m.display.setWindow(0, 1, 600, 400);
  m.display.setScreenPages(2, 3);
  // Later calls only select pages: nothing is cleared, the window stays.
  EXPECT_EQ(litPixels(m.display.screen().page(1)), 1);
  EXPECT_EQ(m.display.activePage(), 2);
  EXPECT_EQ(m.display.visiblePage(), 3);
  EXPECT_EQ(m.display.window().xMax, 600);
}

TEST(Display, SetWindowSortsItsCorners) {
  Machine m;
  m.display.setScreenPages(0, 0);
  m.display.setWindow(600, 400, 0, 1);
  m.display.plotPoint(0, 1, 4);
  EXPECT_EQ(m.display.screen().page(0)[199 * kScreenWidthPx], 4);
  EXPECT_DOUBLE_EQ(m.display.window().scaleX, 319.0 / 600);
  EXPECT_DOUBLE_EQ(m.display.window().scaleY, 199.0 / 399);
}

TEST(Display, ClearScreenClearsOnlyTheActivePage) {
  Machine m;
  m.display.setScreenPages(1, 0);
  m.display.setWindow(0, 1, 600, 400);
  m.display.plotPoint(100, 100, 9);
  m.display.setScreenPages(2, 0);
  m.display.plotPoint(100, 100, 12);
  m.display.clearScreen();
  EXPECT_EQ(litPixels(m.display.screen().page(1)), 1);
  EXPECT_EQ(litPixels(m.display.screen().page(2)), 0);
}

TEST(Display, CopyPageCopiesExactlyAndKeepsTheSelection) {
  Machine m;
  m.display.setScreenPages(3, 0);
  m.display.setWindow(0, 1, 600, 400);
  m.display.plotPoint(100, 100, 9);
  m.display.plotPoint(200, 300, 12);
  // Taken by value, since a reference would follow the page and compare it with itself.
  const Page before = m.display.screen().page(3);
  m.display.copyPage(3, 3);
  EXPECT_EQ(m.display.screen().page(3), before);
  m.display.copyPage(3, 0);
  EXPECT_EQ(m.display.screen().page(0), before);
  EXPECT_EQ(m.display.activePage(), 3);
  EXPECT_EQ(m.display.visiblePage(), 0);
  m.display.setScreenPages(5, 0);
  m.display.copyPage(5, 0);  // a blank page over a drawn one
  EXPECT_EQ(litPixels(m.display.screen().page(0)), 0);
}

TEST(Display, TheScreenRevisionMovesOnlyWhenWhatIsShownChanges) {
  Machine m;
  m.display.setScreenPages(1, 0);
  m.display.setWindow(0, 1, 600, 400);
  const auto revision = m.display.screen().revision();
  m.display.plotPoint(100, 100, 9);  // on page 1, not shown
  m.display.copyPage(0, 2);
  EXPECT_EQ(m.display.screen().revision(), revision);
  m.display.copyPage(1, 0);
  EXPECT_GT(m.display.screen().revision(), revision);
}

TEST(Display, PollKeyReturnsKeysOldestFirstThenNothing) {
  Machine m(keysAtPoll(1, {keys::kLeft, characterKey('k'), keys::kEnter}));
  // The length is given because the key starts with a zero byte, where a plain C string would end.
  EXPECT_EQ(m.display.pollKey(), std::string("\0K", 2));
  EXPECT_EQ(m.display.pollKey(), "k");
  EXPECT_EQ(m.display.pollKey(), "\r");
  EXPECT_EQ(m.display.pollKey(), "");
}

TEST(KeyBuffer, ATypedKeyWaitsForAPollThatActsOnItInTheOrderTyped) {
  // Each set names the keys its poll must leave for the other one, not the keys it accepts. A
  // held-back key at the front also blocks those behind it: with Enter then Left waiting, the
  // Enter poll gets nothing, although Left is not in its set.
  const KeySet forEnterPoll{keys::kEnter};
  const KeySet forSpeedPoll{keys::kEscape, keys::kLeft, keys::kRight};
  KeyBuffer buffer;
  buffer.push(keys::kEnter);
  buffer.push(keys::kLeft);
  EXPECT_EQ(buffer.take(forEnterPoll), "");  // Enter is the other poll's
  EXPECT_EQ(buffer.size(), 2u);
  EXPECT_EQ(buffer.take(forSpeedPoll), keys::kEnter);
  EXPECT_EQ(buffer.take(forSpeedPoll), "");  // the arrow is the other poll's
  EXPECT_EQ(buffer.take(forEnterPoll), keys::kLeft);
  buffer.push(characterKey('x'));  // no poll's: the next one takes it
  EXPECT_EQ(buffer.take(forEnterPoll), "x");
}

TEST(KeyBuffer, AKeyForTheNextPollGoesThereWhateverItIs) {
  const KeySet forEnterPoll{keys::kEnter};
  KeyBuffer buffer;
  buffer.pushForNextPoll(keys::kEnter);
  buffer.push(keys::kEnter);
  EXPECT_EQ(buffer.take(forEnterPoll), keys::kEnter);
  EXPECT_EQ(buffer.take(forEnterPoll), "");
  // Both kinds count towards the one bound.
  for (int i = 0; i < 20; ++i) buffer.pushForNextPoll(keys::kLeft);
  // One Enter is still waiting from above, so 14 of these 20 fit and the rest are dropped.
  EXPECT_EQ(buffer.size(), KeyBuffer::kCapacity);
  EXPECT_FALSE(buffer.push(keys::kRight));
}

TEST(KeyBuffer, HoldsFifteenKeysAndDropsTheRest) {
  KeyBuffer buffer;
  for (int i = 0; i < 20; ++i) EXPECT_EQ(buffer.push(characterKey(char('a' + i))), i < 15);
  EXPECT_EQ(buffer.size(), KeyBuffer::kCapacity);
  EXPECT_EQ(buffer.take(), "a");
  EXPECT_TRUE(buffer.push(characterKey('z')));
  std::string order;
  while (!buffer.empty()) order += buffer.take();
  EXPECT_EQ(order, "bcdefghijklmnoz");
  EXPECT_EQ(buffer.take(), "");
}

TEST(Display, EndProgramRestoresABlankTextScreenAndEndsWithStatus0) {
  Machine m;
  m.display.printText("1");
  m.display.setScreenPages(1, 0);
  try {
    m.display.endProgram();
    // Reached only if nothing was thrown; the checks after the try block need the machine to
    // outlive the exception.
    FAIL() << "endProgram returned";
  } catch (const ProgramEnded& ended) {
    EXPECT_EQ(ended.status, 0);
  }
  EXPECT_EQ(m.display.screen().mode(), ScreenMode::Text);
  EXPECT_TRUE(m.display.screen().textLines().empty());
}

// A backend whose clock the test moves, which can ask the program to quit.
struct ScriptedBackend : Backend {
  Ticks clock = 0;
  std::vector<Ticks> waits;
  std::optional<int> quit;
  int shows = 0;
  void show(const Screen&) override { ++shows; }
  void collectKeys(KeyBuffer&) override {}
  Ticks now() override { return clock; }
  // Jumps straight to the deadline, so a wait takes no real time and leaves its deadline for the
  // test to read.
  void waitUntil(Ticks deadline, KeyBuffer&) override {
    waits.push_back(deadline);
    clock = deadline;
  }
  std::optional<int> quitRequested() override { return quit; }
};

TEST(Display, PassTimeKeepsTheScheduleAndDropsLostTime) {
  ScriptedBackend backend;
  Display display(backend);
  display.passTime(23);
  display.passTime(23);
  EXPECT_EQ(backend.waits, (std::vector<Ticks>{23, 46}));
  backend.clock += 10;  // a little late: the next wait is shorter
  display.passTime(23);
  // Deadlines count from the previous one, 46 + 23, and not from the late clock, which would give
  // 79.
  EXPECT_EQ(backend.waits.back(), 69);
  backend.clock = 100000;  // suspended: the lost time is dropped
  display.passTime(23);
  display.passTime(23);
  // The next deadline would have been 92, long past. The first call restarts the schedule at
  // 100000 and the second waits 23 from there.
  EXPECT_EQ(backend.waits.back(), 100023);
  EXPECT_EQ(backend.shows, 5);
}

TEST(Display, AQuitRequestEndsTheProgramAtTheNextWaitOrPoll) {
  ScriptedBackend backend;
  Display display(backend);
  backend.quit = 130;
  try {
    display.passTime(23);
    FAIL() << "passTime returned";
  } catch (const ProgramEnded& ended) {
    EXPECT_EQ(ended.status, 130);
  }
  // The request is still set, so a poll ends the program just as the wait did.
  EXPECT_THROW(display.pollKey(), ProgramEnded);
  EXPECT_EQ(display.screen().mode(), ScreenMode::Text);
}

}  // namespace
}  // namespace ornament
