/*
 * Works out when a waiting picture may next be shown, from the last present and the refresh
 * period.
 */
#include "display/window/PresentPacer.h"

#include <algorithm>

namespace ornament {

std::optional<PresentPacer::Time> PresentPacer::dueAt(Time now) const {
  if (!pending_) return std::nullopt;
  if (!last_) return now;
  // With a period of 16, a last present at 100 and now 105, this gives 116.
  return std::max(now, *last_ + period_);
}

PresentPacer::Time refreshPeriodFor(int refreshRateHz) {
  if (refreshRateHz <= 0) refreshRateHz = 60;
  return std::chrono::nanoseconds(std::chrono::seconds(1)) / refreshRateHz;
}

}  // namespace ornament
