#pragma once

#include <chrono>

#include "display/Clock.h"

namespace ornament {

// When the terminal is refreshed. A PC monitor showed 60 or 70 pictures a
// second; a terminal over ssh cannot take that, so the terminal is a slower
// monitor: it refreshes at moments 299 ticks (13/420 s, about 32 a second)
// apart on the program's own clock, and each refresh, at its moment, shows the
// picture that is on the screen then. Paced by the program's clock rather than
// the host's, a picture that changes in steps of 1/420 s is caught every 13th
// step without fail, however the host's timers jitter, just as a 60 Hz
// monitor catches every 7th. A picture that changes at most 30 times a
// second is caught every time.
//
// Besides, the terminal sets a pace of its own: a refresh that took long was
// held up by a terminal that cannot take the bytes as fast as they come (a
// slow link), and frames are then dropped, never queued.
class RefreshPacer {
 public:
  static constexpr Ticks kMomentTicks = 299;
  // The least time between two refreshes on the host's clock, below the
  // moments' spacing, for a program that races to catch up after falling
  // behind.
  static constexpr HostClock::duration kShortestGap = std::chrono::milliseconds(20);

  // Whether a picture that is on the screen until the program's time
  // `until` is one a refresh shows: a moment falls before then that no
  // earlier picture has taken.
  bool showsPictureUntil(Ticks until) const { return nextMoment_ <= until; }
  // The next moment no picture has taken yet: the refresh is due then.
  Ticks nextMoment() const { return nextMoment_; }
  // The moments up to `until` are spent: the picture up to then was shown,
  // dropped, or the same as before.
  void spendMomentsUntil(Ticks until);

  // Whether the terminal's own pace lets a refresh start now.
  bool terminalReady(HostClock::time_point now) const { return now >= earliestWrite_; }
  HostClock::time_point terminalReadyAt() const { return earliestWrite_; }

  // The terminal had no room for a frame: this one is dropped, and the next
  // waits at least the shortest gap.
  void dropped(HostClock::time_point now) { earliestWrite_ = now + kShortestGap; }

  // A refresh ran from `started` to `finished`. One that took long gets as
  // long again to drain before the next, so that frames are dropped rather
  // than piled up.
  void refreshed(HostClock::time_point started, HostClock::time_point finished);

 private:
  Ticks nextMoment_ = 0;
  HostClock::time_point earliestWrite_{};
};

}  // namespace ornament
