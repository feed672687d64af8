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
// (960 x 720), and the largest --scale takes (a video of 2560 x 1920).
inline constexpr int kImageScale = 1;
inline constexpr int kVideoScale = 3;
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
  // The video's, always 4:3.
  int videoScale() const { return scale.value_or(kVideoScale); }
  PageLook videoLook() const { return {{videoScale(), true}, frame}; }
  PageLook framesLook() const { return {imageScale(), frame}; }
};

}  // namespace ornament
