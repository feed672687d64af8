#pragma once

#include <cstdint>

#include "display/DisplayObserver.h"
#include "frame/Pacing.h"

namespace ornament {

// Follows a run for the outputs: whether playback has begun and which pause is
// in force. Passes every event on to `next`, the trace, when there is one.
class PlaybackWatch : public ForwardingObserver {
 public:
  explicit PlaybackWatch(DisplayObserver* next) : ForwardingObserver(next) {}

  bool inPlayback() const { return inPlayback_; }
  // The pause of the last cycle played, or start-up's before the first.
  std::uint64_t pauseSteps() const { return pauseSteps_; }

  void onPlaybackBegin() override;
  void onPause(std::uint64_t steps) override;

 private:
  bool inPlayback_ = false;
  std::uint64_t pauseSteps_ = kStartUpFrameDelay;
};

}  // namespace ornament
