#pragma once

#include <cstdint>
#include <string>

#include "display/Clock.h"
#include "display/Screen.h"

namespace ornament {

// An output that records what the screen showed over the run, told as the
// virtual clock goes on.
class TimelineOutput {
 public:
  virtual ~TimelineOutput() = default;

  // From `at` until the next call the screen shows `picture`. `playback` says
  // whether the program is playing its pages back (else it is drawing).
  virtual void show(Ticks at, const Page& picture, bool playback) = 0;
  // The run ended at `end`: completes the file. Returns an empty string on
  // success, else what went wrong.
  virtual std::string finish(Ticks end) = 0;
};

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
  std::int64_t framesEmitted() const { return next_; }

 private:
  Ticks period_;
  std::int64_t next_ = 0;
  Page current_{};
};

}  // namespace ornament
