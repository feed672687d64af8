#pragma once

#include <functional>
#include <vector>

#include "display/HeadlessBackend.h"
#include "record/Output.h"
#include "record/PlaybackWatch.h"

namespace ornament {

// The headless backend of a recording: each time the program lets time
// pass, the outputs learn what the screen shows from now on. The text
// screen, shown only at the instants the run starts and ends, is black.
// onProgress hears the clock and the key polls so far at each step.
class RecordingBackend : public HeadlessBackend {
 public:
  RecordingBackend(std::vector<ScheduledKey> keys, std::optional<RunMoment> stop,
                   std::vector<Output*> outputs, const PlaybackWatch& watch,
                   std::function<void(Ticks, std::int64_t)> onProgress);

  void show(const Screen& screen) override;

 private:
  std::vector<Output*> outputs_;
  const PlaybackWatch& watch_;
  std::function<void(Ticks, std::int64_t)> onProgress_;
  Page blank_{};
};

}  // namespace ornament
