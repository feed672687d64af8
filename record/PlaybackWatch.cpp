#include "record/PlaybackWatch.h"

namespace ornament {

PlaybackWatch::PlaybackWatch(DisplayObserver* next) : next_(next ? next : &silent_) {}

void PlaybackWatch::onPause(std::uint64_t steps) {
  // Only playback pauses, once per page, before the page's time passes.
  inPlayback_ = true;
  pauseSteps_ = steps;
  next_->onPause(steps);
}

}  // namespace ornament
