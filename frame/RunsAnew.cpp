#include "frame/RunsAnew.h"

#include <optional>

namespace ornament {

namespace {

// Ends the run from inside its playback once the time is up; passes every
// service on to the next observer.
class PlaybackLimit final : public ForwardingObserver {
 public:
  PlaybackLimit(Display& display, Backend& backend, Ticks playback, DisplayObserver* next)
      : ForwardingObserver(next), display_(display), backend_(backend), playback_(playback) {}

  // Called before each run.
  void startRun() {
    playbackStart_.reset();
    expired_ = false;
  }
  bool expired() const { return expired_; }

  void onPlaybackBegin() override {
    playbackStart_ = backend_.now();
    ForwardingObserver::onPlaybackBegin();
  }
  // The page just shown is the last when the time is up.
  void onPause(std::uint64_t steps) override {
    if (playbackStart_ && backend_.now() - *playbackStart_ >= playback_) {
      expired_ = true;
      display_.endProgram();
    }
    ForwardingObserver::onPause(steps);
  }

 private:
  Display& display_;
  Backend& backend_;
  Ticks playback_;
  std::optional<Ticks> playbackStart_;
  bool expired_ = false;
};

}  // namespace

int runProgramAnew(Display& display, Backend& backend, Scene scene, Ticks playback,
                   DisplayObserver* alsoTell) {
  PlaybackLimit limit(display, backend, playback, alsoTell);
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
