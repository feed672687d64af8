// Runs over and over, as the screensaver runs the program: each run plays
// back for the time given, then the next starts from the blank screen, the
// same as the first, until a key, a signal or the machine's stop ends one.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "display/DisplayObserver.h"
#include "display/HeadlessBackend.h"
#include "display/KeyCodes.h"
#include "frame/FramePresenter.h"
#include "frame/Pacing.h"
#include "frame/RunsAnew.h"

namespace ornament {
namespace {

// A scene of a few batches of dots: a few strokes' worth, quickly done.
void fewDotsScene(Display& display, DrawingState& state) {
  for (int frame = 0; frame < 40; ++frame) {
    display.plotPoint(float(10 * frame), 200, 9);
    presentFrame(display, state);
  }
}

// Each run's events, and when its playback started and ended, by the clock.
struct OneRun {
  std::vector<std::string> events;
  Ticks playbackStart = -1, end = -1;
  bool dotted = false, blankAtFirstDot = false;
};

class RunLog : public DisplayObserver {
 public:
  RunLog(const Display& display, Backend& clock) : display_(display), clock_(clock) {}

  void onPrintText(std::string_view text) override {
    runs.emplace_back();
    note("text " + std::string(text));
  }
  void onPlotPoint(int page, float, float, int, int, int) override {
    if (!current().dotted) {
      current().dotted = true;
      bool blank = true;
      for (int p = 0; p < 8; ++p) {
        const Page& pixels = display_.screen().page(p);
        blank = blank && std::all_of(pixels.begin(), pixels.end(), [](auto c) { return c == 0; });
      }
      current().blankAtFirstDot = blank;
    }
    note("plot " + std::to_string(page));
  }
  void onSetScreenPages(int active, int visible) override {
    note("pages " + std::to_string(active) + " " + std::to_string(visible));
  }
  void onCopyPage(int source, int destination) override {
    note("copy " + std::to_string(source) + " " + std::to_string(destination));
  }
  void onPollKey(const KeyCode& key) override { note(key.empty() ? "poll" : "poll key"); }
  void onPause(std::uint64_t steps) override {
    if (current().playbackStart < 0) current().playbackStart = clock_.now();
    note("wait " + std::to_string(steps));
  }
  void onEndProgram() override {
    current().end = clock_.now();
    note("end");
  }

  std::vector<OneRun> runs;

 private:
  OneRun& current() { return runs.back(); }
  void note(std::string event) { current().events.push_back(std::move(event)); }
  const Display& display_;
  Backend& clock_;
};

constexpr Ticks kPlayback = kTicksPerSecond;  // one second of playback
constexpr Ticks kPage = 23 * kCountdownStepTicks;

TEST(RunsAnew, EachRunPlaysBackForItsTimeThenTheNextStartsBlankAndTheSame) {
  HeadlessBackend backend({}, RunMoment::time(5 * kTicksPerSecond));
  Display display(backend);
  RunLog log(display, backend);
  EXPECT_THROW(runProgramAnew(display, backend, fewDotsScene, kPlayback, &log), PowerOff);

  // Drawing a tenth of a second and playing back a second: four whole runs
  // in five seconds, and a fifth under way.
  ASSERT_EQ(log.runs.size(), 5u);
  for (std::size_t i = 0; i + 1 < log.runs.size(); ++i) {
    const OneRun& run = log.runs[i];
    SCOPED_TRACE("run " + std::to_string(i + 1));
    EXPECT_EQ(run.events, log.runs[0].events);
    EXPECT_TRUE(run.blankAtFirstDot);
    ASSERT_GE(run.playbackStart, 0);
    const Ticks played = run.end - run.playbackStart;
    EXPECT_GE(played, kPlayback);
    EXPECT_LT(played, kPlayback + kPage);
    EXPECT_EQ(run.events.back(), "end");
  }
  EXPECT_TRUE(log.runs.back().blankAtFirstDot);
}

TEST(RunsAnew, AKeyThatEndsARunEndsThemAll) {
  // Esc in the second run's playback: 1.1 s of the first run, and the
  // second's drawing of 0.1 s.
  HeadlessBackend backend({{RunMoment::time(kTicksPerSecond * 13 / 10), keys::kEscape}},
                          RunMoment::time(10 * kTicksPerSecond));
  Display display(backend);
  RunLog log(display, backend);
  EXPECT_EQ(runProgramAnew(display, backend, fewDotsScene, kPlayback, &log), 0);
  ASSERT_EQ(log.runs.size(), 2u);
  EXPECT_LT(log.runs[1].end - log.runs[1].playbackStart, kPlayback);
}

TEST(RunsAnew, TheObserverIsPutBackHoweverTheRunsEnd) {
  HeadlessBackend backend({}, RunMoment::time(2 * kTicksPerSecond));
  Display display(backend);
  RunLog log(display, backend);
  display.setObserver(&log);
  EXPECT_THROW(runProgramAnew(display, backend, fewDotsScene, kPlayback, &log), PowerOff);
  const std::size_t runs = log.runs.size();
  display.printText("after");  // heard by the log itself, not a limit gone by now
  EXPECT_EQ(log.runs.size(), runs + 1);
}

}  // namespace
}  // namespace ornament
