/*
 * Converts between host time and program time by the total of finished pauses, which thaw()
 * extends by the length of the pause it ends.
 */
#include "display/window/PauseClock.h"

namespace ornament {

Ticks PauseClock::now(HostClock::time_point host) const {
  const HostClock::time_point until = frozenAt_ ? *frozenAt_ : host;
  return toTicks(until.time_since_epoch() - frozenTotal_);
}

HostClock::time_point PauseClock::hostTimeOf(Ticks ticks) const {
  return HostClock::time_point(toSteady(ticks) + frozenTotal_);
}

void PauseClock::freeze(HostClock::time_point host) {
  // A repeated freeze keeps the first moment, so the whole pause is counted.
  if (!frozenAt_) frozenAt_ = host;
}

void PauseClock::thaw(HostClock::time_point host) {
  if (!frozenAt_) return;
  frozenTotal_ += host - *frozenAt_;
  frozenAt_.reset();
}

}  // namespace ornament
