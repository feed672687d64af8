#pragma once

#include <chrono>

#include "display/Clock.h"

namespace ornament {

// When the terminal is refreshed. At most once a period: a PC monitor showed
// 60 or 70 frames a second, but a terminal over ssh cannot take that, and the
// program's playback runs at 30 pages a second. A terminal that falls behind
// has frames dropped, never queued.
class RefreshPacer {
 public:
  static constexpr HostClock::duration kPeriod = std::chrono::microseconds(33'334);

  // Whether a refresh may start now.
  bool due(HostClock::time_point now) const { return now >= next_; }
  HostClock::time_point nextAt() const { return next_; }

  // The terminal had no room for a frame: this one is dropped, and the next
  // is tried a period later.
  void dropped(HostClock::time_point now) { next_ = now + kPeriod; }

  // A refresh ran from `started` to `finished`. One that took long was held
  // up by a terminal that cannot take the bytes as fast as they come (a slow
  // link): it gets as long again to drain before the next, so that frames are
  // dropped rather than piled up.
  void refreshed(HostClock::time_point started, HostClock::time_point finished);

 private:
  HostClock::time_point next_{};
};

}  // namespace ornament
