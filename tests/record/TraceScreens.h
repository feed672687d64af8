#pragma once

#include <string>
#include <vector>

#include "display/Clock.h"
#include "display/Screen.h"

namespace ornament::testing {

// One stretch of the run during which the screen did not change.
struct Shown {
  Ticks start, end;  // end: -1 for the last, which lasts until the run stops
  bool playback;
};

// What the screen showed when, worked out from a trace on its own: the page
// copies and dots of the trace, a presentFrame's 1/420 s before each of its
// polls, and a playback page's pause after the Enter poll of its cycle.
class TraceScreens {
 public:
  explicit TraceScreens(const std::string& trace, std::vector<Ticks> wanted);

  const std::vector<Shown>& stretches() const { return stretches_; }
  // The screen at each wanted moment, in the order given (sorted).
  const std::vector<Page>& screens() const { return screens_; }

 private:
  void shown(Ticks duration, bool playback);

  std::vector<Ticks> wanted_;
  std::size_t next_ = 0;
  std::vector<Shown> stretches_;
  std::vector<Page> screens_;
  std::vector<Page> pages_;
  Ticks now_ = 0;
};

}  // namespace ornament::testing
