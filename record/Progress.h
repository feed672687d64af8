#pragma once

#include <chrono>
#include <cstdio>
#include <string>

#include "display/Clock.h"
#include "display/HeadlessBackend.h"

namespace ornament {

// A progress bar on standard error for a recording that takes more than a
// second: the share of the run's virtual time done, and what is being
// written. Off a terminal it writes nothing.
class Progress {
 public:
  // `out` is null when nothing is to be shown. `stop` is where the run ends
  // unless the program ends first; `what` names the outputs being made.
  Progress(std::FILE* out, RunMoment stop, std::string what,
           std::chrono::milliseconds quietStart = std::chrono::seconds(1));
  ~Progress();

  // The run has reached `now` on its clock, or `polls` key polls.
  void update(Ticks now, std::int64_t polls);
  // The run is over and `what` is being written.
  void writing(const std::string& what);
  // Removes the bar.
  void clear();

  // The bar for `share` (0 to 1) done, `width` characters wide.
  static std::string bar(double share, int width);
  // The whole line for `share` done and `what`, made to fit in a terminal
  // `columns` wide without reaching its last column (where it would wrap, and
  // a redraw in place would then leave lines behind): the bar narrows, then
  // the text is cut short. Control characters in `what` are shown escaped.
  static std::string line(double share, const std::string& what, int columns);

 private:
  void draw(double share, const std::string& what);

  std::FILE* out_;
  RunMoment stop_;
  std::string what_;
  std::chrono::milliseconds quietStart_;
  HostClock::time_point started_ = HostClock::now();
  HostClock::time_point lastDrawn_{};
  bool shown_ = false;
};

}  // namespace ornament
