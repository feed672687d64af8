#pragma once

#include <memory>

#include "record/Output.h"

namespace ornament {

// An output that follows the run from a later moment on: it hears the screen
// from `start`, its clock starting there at 0, the picture of that moment
// first. The run itself, and what other outputs hear, is unchanged.
class TimelineFrom final : public Output {
 public:
  TimelineFrom(Ticks start, std::unique_ptr<Output> output)
      : start_(start), output_(std::move(output)) {}

  bool followsRun() const override { return true; }
  void show(Ticks at, const Page& picture, bool playback) override;
  // Refused when the run ended at or before the start: there is nothing to show.
  Status finish(const RunEnd& end) override;

 private:
  void begin();

  Ticks start_;
  std::unique_ptr<Output> output_;
  bool begun_ = false;
  Page held_{};  // the picture at the start, once heard
  bool heldPlayback_ = false;
};

}  // namespace ornament
