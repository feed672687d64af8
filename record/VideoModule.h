#pragma once

#include <memory>
#include <string>

#include "base/Result.h"
#include "record/Yuv420.h"

namespace ornament {

// What a video is to hold: its size, how many frames back a picture may
// come again, which the encoder's references reach (at most 16, the most
// H.264 keeps, and no more than keep the video at the level its size needs),
// for how many frames in a row each picture is held, from frame 0 on, where
// that is always so (else 1), and the shape its pixels are to be shown in,
// width to height.
struct VideoFormat {
  int width = 0, height = 0;  // even
  int repeatFrames = 12;
  int holdFrames = 1;
  int pixelAcross = 1, pixelDown = 1;
};
inline constexpr int kMostReferenceFrames = 16;

// Where a video's frames go: the H.264 encoder of the video module.
class VideoSink {
 public:
  virtual ~VideoSink() = default;
  // The next frame, 1/60 s after the one before.
  virtual bool add(const Yuv420Image& picture) = 0;
  // Drains the encoder and completes the file.
  virtual bool finish() = 0;
  // Empty while all is well, else what went wrong.
  virtual const std::string& error() const = 0;
};

// The video encoder lives in a module of its own, lib/ornament/ beside the
// program's bin/, loaded by the first recording that writes a video: FFmpeg
// brings over a hundred libraries, whose loading would otherwise cost every
// run of the recorder more than the run itself. A failure when the module
// cannot be loaded; otherwise check the sink's error(), which crosses the
// module's boundary as a plain string.
Result<std::unique_ptr<VideoSink>> openVideoSink(const std::string& path,
                                                 const VideoFormat& format);

// The module's one entry point. Its name carries a number that changes with
// its arguments, so that a module of another build is refused, not misread.
using OpenVideoSinkFunction = VideoSink* (*)(const char* path, int width, int height,
                                             int repeatFrames, int holdFrames, int pixelAcross,
                                             int pixelDown);
inline constexpr const char* kOpenVideoSinkSymbol = "ornament_open_video_sink_4";
inline constexpr const char* kVideoModuleName = "ornament-video.so";

}  // namespace ornament
