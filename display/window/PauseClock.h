#pragma once

#include <optional>

#include "display/Clock.h"

namespace ornament {

// The window's clock, which stands still while the Pause key holds the
// machine, as a PC's did: the program's time is the host's less every frozen
// span, so time spent frozen is never made up afterwards by racing.
class PauseClock {
 public:
  // The program's time at host time `host`; while frozen, the moment it froze.
  Ticks now(HostClock::time_point host) const;
  // The host time at which the program's clock reaches `ticks`, were it not
  // frozen again before then.
  HostClock::time_point hostTimeOf(Ticks ticks) const;

  bool frozen() const { return frozenAt_.has_value(); }
  void freeze(HostClock::time_point host);
  void thaw(HostClock::time_point host);

 private:
  HostClock::duration frozenTotal_{};
  std::optional<HostClock::time_point> frozenAt_;
};

}  // namespace ornament
