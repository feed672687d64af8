#pragma once

#include <cstdint>

#include "display/Clock.h"
#include "display/Screen.h"
#include "base/Result.h"

namespace ornament {

class DisplayObserver;

// What a run left when it ended, for the outputs that are made from it.
struct RunEnd {
  const Screen& screen;
  std::uint64_t pauseSteps;  // the pause of the last playback cycle
  Ticks at;
};

// One output of a recording. It is started before the run; one that follows
// the run is told what the screen shows as the virtual clock goes on; when the
// run ends it is finished, and its file or folder then waits in the run's
// CommitGroup to be put in place with the others.
class Output {
 public:
  virtual ~Output() = default;

  // Whether show() is to be called: following the screen costs the copies
  // onto the visible page that are still owed.
  virtual bool followsRun() const { return false; }
  // From `at` until the next call the screen shows `picture`. `playback` says
  // whether the program is playing its pages back (else it is drawing).
  virtual void show(Ticks, const Page&, bool) {}
  // The one output that hears every display event (the trace), or null.
  virtual DisplayObserver* events() { return nullptr; }
  // The run is over: completes the output.
  virtual Status finish(const RunEnd& end) = 0;
};

// The video's rate, 60 frames a second, also that of the frames as files:
// frame k is the screen at k/60 s.
inline constexpr Ticks kVideoFrameTicks = kTicksPerSecond / 60;
static_assert(kVideoFrameTicks * 60 == kTicksPerSecond);

// Frames at a fixed rate: frame k is the screen at k * period, which is the
// picture of the last change at or before that moment.
class FixedRateFrames {
 public:
  explicit FixedRateFrames(Ticks period) : period_(period) {}

  // Calls emit(k, picture) for each frame before `at`, then takes on `picture`.
  template <typename Emit>
  void show(Ticks at, const Page& picture, Emit&& emit) {
    passUntil(at, emit);
    current_ = picture;
  }
  template <typename Emit>
  void passUntil(Ticks end, Emit&& emit) {
    for (; next_ * period_ < end; ++next_) emit(next_, current_);
  }

 private:
  Ticks period_;
  std::int64_t next_ = 0;
  Page current_{};
};

}  // namespace ornament
