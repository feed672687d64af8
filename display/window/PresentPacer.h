#pragma once

#include <chrono>
#include <optional>

namespace ornament {

// Decides when the window presents a new picture: only when there is
// something new to show (the page changed, the window was resized or
// uncovered), and at most once per display refresh. The program may change
// the page hundreds of times a second; the monitor shows one picture per
// refresh, so presenting more often would only cost time.
//
// Times are durations since any fixed moment (the steady clock's epoch).
class PresentPacer {
 public:
  using Time = std::chrono::nanoseconds;

  explicit PresentPacer(Time refreshPeriod) : period_(refreshPeriod) {}

  // Something new waits to be shown.
  void changed() { pending_ = true; }
  bool pending() const { return pending_; }
  // Whether to present now: something waits and a refresh has passed since
  // the last present.
  bool due(Time now) const { return pending_ && (!last_ || now - *last_ >= period_); }
  // The picture was presented at `now`: nothing waits any more.
  void presented(Time now) {
    pending_ = false;
    last_ = now;
  }
  // When a waiting picture becomes due (`now` if it already is), so that a
  // long wait can wake for it; none when nothing waits.
  std::optional<Time> dueAt(Time now) const;

  // Whether `t` lies before the earliest moment the next present may come
  // (a refresh after the last): nothing done before it can be seen before it.
  bool beforeNextPresent(Time t) const { return last_ && t < *last_ + period_; }

  // The window moved to a monitor with another refresh rate.
  void setRefreshPeriod(Time period) { period_ = period; }

 private:
  Time period_;
  bool pending_ = false;
  std::optional<Time> last_;
};

// The refresh period for a refresh rate in Hz as the system reports it;
// an unknown rate (0 or less) counts as the common 60 Hz.
PresentPacer::Time refreshPeriodFor(int refreshRateHz);

}  // namespace ornament
