#include "display/terminal/RefreshPacer.h"

#include <algorithm>

namespace ornament {

void RefreshPacer::spendMomentsUntil(Ticks until) {
  if (nextMoment_ > until) return;
  // The first moment after `until`, on the grid of moments.
  const Ticks past = until - nextMoment_;
  nextMoment_ += (past / kMomentTicks + 1) * kMomentTicks;
}

void RefreshPacer::refreshed(HostClock::time_point started, HostClock::time_point finished) {
  earliestWrite_ = std::max(started + kShortestGap, finished + (finished - started));
}

}  // namespace ornament
