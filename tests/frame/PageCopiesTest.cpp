// The screen must show what it would if every page copy were made at once.
#include <gtest/gtest.h>

#include <set>

#include "frame/FramePresenter.h"
#include "frame/Playback.h"
#include "tests/TestSupport.h"

namespace ornament {
namespace {

using testing::keysAtPoll;
using testing::Machine;

// Batch m is one dot at pixel m of the page, so every batch can be found.
void plotBatch(Display& display, int batch) {
  display.plotPoint(float(batch % kScreenWidthPx), float(batch / kScreenWidthPx), 9);
}

std::set<int> batchesOn(const Page& page, int batches) {
  std::set<int> found;
  for (int batch = 1; batch <= batches; ++batch)
    if (page[batch]) found.insert(batch);
  return found;
}

// The whole drawing's presentFrames with nobody looking at the screen until
// the end: each page, page 0 among them, holds the batches the schedule puts
// on it.
TEST(PageCopies, PagesReadRightAfterTheWholeDrawingUnseen) {
  constexpr int kCalls = 16911, kBatches = kCalls + 1;
  Machine m;
  DrawingState state;
  m.display.setScreenPages(1, 0);  // graphics, no window: dots at pixels
  for (int batch = 1; batch <= kBatches; ++batch) {
    plotBatch(m.display, batch);
    if (batch <= kCalls) presentFrame(m.display, state);
  }
  std::array<std::set<int>, 7> expected;
  expected[1].insert(1);
  for (int batch = 3; batch <= kBatches; ++batch) expected[(batch - 3) % 6 + 1].insert(batch);
  // The last call showed this page, before the last batch was drawn on it.
  const int lastShown = (kCalls - 2) % 6 + 1;
  expected[0] = expected[lastShown];
  expected[0].erase(kBatches);
  for (int page = 0; page <= 6; ++page)
    EXPECT_EQ(batchesOn(m.display.screen().page(page), kBatches), expected[page]) << page;
}

// After the first call the dots go to page 0 itself: the screen shows each of
// them as it is drawn, until the second call copies page 1 over them.
TEST(PageCopies, Batch2ShowsOnTheScreenDotByDot) {
  Machine m;
  DrawingState state;
  m.display.setScreenPages(1, 0);
  plotBatch(m.display, 1);
  presentFrame(m.display, state);
  ASSERT_EQ(m.display.activePage(), 0);
  for (int dot = 10; dot < 20; ++dot) {
    const auto revision = m.display.screen().revision();
    plotBatch(m.display, dot);
    EXPECT_GT(m.display.screen().revision(), revision);
    EXPECT_EQ(batchesOn(m.display.screen().visiblePixels(), 30).count(dot), 1u) << dot;
  }
  presentFrame(m.display, state);
  EXPECT_EQ(batchesOn(m.display.screen().visiblePixels(), 30), std::set<int>{1});
  EXPECT_EQ(m.display.screen().page(0), m.display.screen().page(1));
}

// Looks at the screen during every playback pause, as a window would.
struct PauseWatcher : DisplayObserver {
  explicit PauseWatcher(const Display& display) : display(display) {}
  void onCopyPage(int source, int) override { shownPage = source; }
  void onPause(std::uint64_t) override {
    const Screen& screen = display.screen();
    ++pauses;
    if (screen.visiblePixels() == screen.page(shownPage) &&
        batchesOn(screen.visiblePixels(), 6) == std::set<int>{shownPage})
      ++rightPictures;
  }
  const Display& display;
  int shownPage = -1, pauses = 0, rightPictures = 0;
};

TEST(PageCopies, PlaybackShowsEachPageAsItIs) {
  // Esc at the speed poll of the 20th cycle, before its pause.
  Machine m(keysAtPoll(39, {keys::kEscape}));
  DrawingState state;
  state.frameDelay = 23;
  for (int page = 1; page <= 6; ++page) {
    m.display.setScreenPages(page, 0);
    plotBatch(m.display, page);
  }
  PauseWatcher watcher(m.display);
  m.display.setObserver(&watcher);
  EXPECT_THROW(playLoop(m.display, state), ProgramEnded);
  EXPECT_EQ(watcher.pauses, 19);
  EXPECT_EQ(watcher.rightPictures, watcher.pauses);
  // Once the program has ended, page 0 holds the page shown last.
  EXPECT_EQ(m.display.screen().page(0), m.display.screen().page(watcher.shownPage));
}

}  // namespace
}  // namespace ornament
