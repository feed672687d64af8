#pragma once

#include <memory>
#include <string>

#include "record/VideoModule.h"
#include "record/Yuv420.h"

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct AVStream;

namespace ornament {

// Encodes pictures into an H.264 MP4 at a constant 60 frames a second with
// libx264, yuv420p so that browsers and phones play it, the index at the
// front so that playback starts before the whole file is loaded.
class VideoEncoder final : public VideoSink {
 public:
  // Opens `path` for a video of width x height (both even). Check error().
  VideoEncoder(const std::string& path, int width, int height);
  ~VideoEncoder() override;
  VideoEncoder(const VideoEncoder&) = delete;
  VideoEncoder& operator=(const VideoEncoder&) = delete;

  // The next frame, 1/60 s after the one before.
  bool add(const Yuv420Image& picture) override;
  // Drains the encoder and completes the file.
  bool finish() override;
  // Empty while all is well, else what went wrong.
  const std::string& error() const override { return error_; }

 private:
  bool fail(const std::string& what, int status);
  bool drain();

  AVFormatContext* format_ = nullptr;
  AVCodecContext* codec_ = nullptr;
  AVStream* stream_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  long long next_ = 0;
  bool headerWritten_ = false;
  std::string error_;
};

}  // namespace ornament
