#pragma once

#include <memory>
#include <string>

#include "record/AtomicFile.h"
#include "record/FrameFiles.h"
#include "record/ImageScale.h"
#include "record/TimelineOutput.h"
#include "record/VideoModule.h"

namespace ornament {

// The whole run as an H.264 MP4 at 60 frames a second, frame k the screen at
// k/60 s, always in the screen's 4:3 shape.
class Video : public TimelineOutput {
 public:
  // With a group, finish() leaves the file to it to put in place.
  Video(const std::string& path, int scale, CommitGroup* group = nullptr);

  // Empty when the file could be started, else why not.
  std::string error() const;

  void show(Ticks at, const Page& picture, bool playback) override;
  std::string finish(Ticks end) override;

 private:
  void encode(const Page& picture);

  AtomicFile file_;
  ImageScale scale_;
  std::unique_ptr<VideoSink> encoder_;
  std::string loadError_;  // why there is no encoder
  FixedRateFrames frames_{kVideoFrameTicks};
  // Converted once for a run of frames that show the same picture.
  Page lastPicture_{};
  Yuv420Image lastFrame_;
};

}  // namespace ornament
