#include "frame/RunsAnew.h"

#include <optional>

namespace ornament {

namespace {

// Ends the run from inside its playback once the time is up; passes every
// service on to the next observer.
class PlaybackLimit final : public DisplayObserver {
 public:
  PlaybackLimit(Display& display, Backend& clock, Ticks playback, DisplayObserver& next)
      : display_(display), clock_(clock), playback_(playback), next_(next) {}

  // Called before each run.
  void startRun() {
    playbackStart_.reset();
    expired_ = false;
  }
  bool expired() const { return expired_; }

  void onPrintText(std::string_view text) override { next_.onPrintText(text); }
  void onClearScreen(int page) override { next_.onClearScreen(page); }
  void onSetScreenPages(int active, int visible) override {
    next_.onSetScreenPages(active, visible);
  }
  void onSetForeground(int colour) override { next_.onSetForeground(colour); }
  void onSetWindow(float x1, float y1, float x2, float y2) override {
    next_.onSetWindow(x1, y1, x2, y2);
  }
  void onPlotPoint(int page, float x, float y, int colour, int pixelX, int pixelY) override {
    next_.onPlotPoint(page, x, y, colour, pixelX, pixelY);
  }
  void onCopyPage(int source, int destination) override { next_.onCopyPage(source, destination); }
  void onPollKey(const KeyCode& key) override { next_.onPollKey(key); }
  void onEndProgram() override { next_.onEndProgram(); }

  // Only playback pauses: its first marks the start. The page just shown is
  // the last when the time is up.
  void onPause(std::uint64_t steps) override {
    const Ticks now = clock_.now();
    if (!playbackStart_) playbackStart_ = now;
    if (now - *playbackStart_ >= playback_) {
      expired_ = true;
      display_.endProgram();
    }
    next_.onPause(steps);
  }

 private:
  Display& display_;
  Backend& clock_;
  Ticks playback_;
  DisplayObserver& next_;
  std::optional<Ticks> playbackStart_;
  bool expired_ = false;
};

}  // namespace

int runProgramAnew(Display& display, Backend& clock, Scene scene, Ticks playback,
                   DisplayObserver* alsoTell) {
  DisplayObserver silent;
  PlaybackLimit limit(display, clock, playback, alsoTell ? *alsoTell : silent);
  // Put back however the runs end, a backend's throw included.
  struct Observing {
    Display& display;
    DisplayObserver* after;
    ~Observing() { display.setObserver(after); }
  } observing{display, alsoTell};
  display.setObserver(&limit);
  for (;;) {
    limit.startRun();
    const int status = runProgram(display, scene);
    if (!limit.expired()) return status;
  }
}

}  // namespace ornament
