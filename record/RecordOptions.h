#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "display/HeadlessBackend.h"
#include "record/Framing.h"
#include "record/OutputTable.h"

namespace ornament {

// The default stop: the whole drawing (16,911 presentFrames of 1/420 s, 40.26 s)
// and one full playback cycle at the default speed (six pages of 1/30 s).
inline constexpr Ticks kDefaultStopTicks = kTicksPerSecond * 405 / 10;  // 40.5 s

// The enlargement of the images unless --scale says otherwise, of the video
// (1280 x 800, shown 4:3), of the picture of a video in square pixels,
// framed or with --aspect (960 x 720), and of a vertical one's (640 x 480 in
// 720 x 1280, a feed's size that stays at H.264 level 4.1 at 60 frames a
// second, where 1080 x 1920 needs 4.2), and the largest --scale takes (a
// video of 2560 x 1600).
inline constexpr int kImageScale = 1;
inline constexpr int kVideoScale = 4;
inline constexpr int kSquarePixelVideoScale = 3;
inline constexpr int kTallVideoScale = 2;
inline constexpr int kTallVideoWidth = 720;
inline constexpr int kLargestImageScale = 8;

// What one recording is asked to do.
struct RecordOptions {
  std::vector<ScheduledKey> keys;
  RunMoment stop = RunMoment::time(kDefaultStopTicks);
  // The path of each output asked for, by OutputId.
  std::array<std::optional<std::string>, kOutputCount> outputs;
  std::optional<int> scale;
  bool aspect = false;
  // Where the timeline outputs start, when later than the run.
  std::optional<Ticks> from;
  // The shape the videos and the frames are framed in, when asked.
  std::optional<FrameShape> frame;

  const std::optional<std::string>& output(OutputId id) const { return outputs[std::size_t(id)]; }
  // The enlargement of the GIFs, the still and the frames.
  ImageScale imageScale() const { return {scale.value_or(kImageScale), aspect}; }
  // The video's, always shown 4:3: unframed, each screen pixel a square of
  // whole 2 x 2 colour blocks, which the player widens to the screen's shape
  // (Video.h); framed or with --aspect, in square pixels with the rows
  // stretched 6/5, for the hosts that would not widen them.
  int videoScale() const {
    if (scale) return *scale;
    if (frame == FrameShape::Tall9x16) return kTallVideoScale;
    return frame || aspect ? kSquarePixelVideoScale : kVideoScale;
  }
  PageLook videoLook() const {
    return {{videoScale(), frame.has_value() || aspect},
            frame,
            frame == FrameShape::Tall9x16 ? kTallVideoWidth : 0};
  }
  PageLook framesLook() const { return {imageScale(), frame}; }
};

}  // namespace ornament
