#include "display/terminal/RefreshPacer.h"

#include <algorithm>

namespace ornament {

void RefreshPacer::refreshed(HostClock::time_point started, HostClock::time_point finished) {
  next_ = std::max(started + kPeriod, finished + (finished - started));
}

}  // namespace ornament
