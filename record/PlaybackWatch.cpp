#include "record/PlaybackWatch.h"

namespace ornament {

void PlaybackWatch::onPlaybackBegin() {
  inPlayback_ = true;
  ForwardingObserver::onPlaybackBegin();
}

void PlaybackWatch::onPause(std::uint64_t steps) {
  // Once per page, before the page's time passes.
  pauseSteps_ = steps;
  ForwardingObserver::onPause(steps);
}

}  // namespace ornament
