#pragma once

#include <string>

#include "record/AtomicDirectory.h"
#include "record/ImageScale.h"
#include "record/TimelineOutput.h"

namespace ornament {

// Frames at 60 a second, the rate of the video: frame k is the screen at k/60 s.
inline constexpr Ticks kVideoFrameTicks = kTicksPerSecond / 60;
static_assert(kVideoFrameTicks * 60 == kTicksPerSecond);

// The name of frame k: five digits from 00000, as ffmpeg's %05d.png reads.
std::string frameFileName(std::int64_t frame);
inline constexpr std::int64_t kMostFrameFiles = 100000;

// The frames of the run as PNG files in a directory, all or none.
class FrameFiles : public TimelineOutput {
 public:
  // With a group, finish() leaves the directory to it to put in place.
  FrameFiles(const std::string& dir, ImageScale scale, CommitGroup* group = nullptr);

  // Empty when the directory could be started, else why not.
  const std::string& error() const { return dir_.error(); }

  void show(Ticks at, const Page& picture, bool playback) override;
  std::string finish(Ticks end) override;

 private:
  void write(std::int64_t frame, const Page& picture);

  AtomicDirectory dir_;
  ImageScale scale_;
  FixedRateFrames frames_{kVideoFrameTicks};
  std::string problem_;
};

}  // namespace ornament
