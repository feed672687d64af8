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
//
// Encoded for this picture: a few dots change from frame to frame and each
// page comes back every few frames, so P-frames referring back as far as a
// picture repeats (within what the level's decoders hold; a slow cycle's
// held copies are B-frames nothing refers to, see x264Parameters), at one
// fixed quantiser, so that no frame is starved and what repeats is copied
// almost for free. The threads and the frames in
// flight follow the frame's size, never the machine: the memory is bounded
// and the file has the same bytes on every machine.
class VideoEncoder final : public VideoSink {
 public:
  // Opens `path` for a video of that format. Check error().
  VideoEncoder(const std::string& path, const VideoFormat& format);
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
  class HeldChatter;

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
  int chatter_ = -1;          // holds what the libraries write to standard error
  bool outOfMemory_ = false;  // the failure is memory that ran out
};

}  // namespace ornament
