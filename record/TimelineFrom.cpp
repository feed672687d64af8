/*
 * Shifts an output's timeline so that start_ becomes 0. Pictures up to then only replace held_;
 * the first later show, or finish if none came, sends the held one through begin, once.
 */
#include "record/TimelineFrom.h"

#include <cstdio>

namespace ornament {

void TimelineFrom::begin() {
  if (begun_) return;
  begun_ = true;
  output_->show(0, held_, heldPlayback_);
}

void TimelineFrom::show(Ticks at, const Page& picture, bool playback) {
  // With start_ at 100, a change at 100 is held and later shown at 0, and one at 130 is passed on
  // at 30.
  if (at <= start_) {
    held_ = picture;
    heldPlayback_ = playback;
    return;
  }
  begin();
  output_->show(at - start_, picture, playback);
}

Status TimelineFrom::finish(const RunEnd& end) {
  if (end.at <= start_) {
    char text[96];
    std::snprintf(text, sizeof text, "--from %.3fs: the run ended before it, at %.3fs",
                  double(start_) / kTicksPerSecond, double(end.at) / kTicksPerSecond);
    return Failure{text};
  }
  begin();
  return output_->finish({end.screen, end.pauseSteps, end.at - start_});
}

}  // namespace ornament
