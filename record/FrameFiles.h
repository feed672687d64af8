#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "record/AtomicDirectory.h"
#include "record/Framing.h"
#include "record/Output.h"

namespace ornament {

// The name of frame k: five digits from 00000, as ffmpeg's %05d.png reads.
std::string frameFileName(std::int64_t frame);
inline constexpr std::int64_t kMostFrameFiles = 100000;

// A count as messages write it, the thousands apart: "100,000".
inline std::string withThousands(std::int64_t count) {
  std::string digits = std::to_string(count);
  for (auto at = std::ptrdiff_t(digits.size()) - 3; at > (digits[0] == '-' ? 1 : 0); at -= 3)
    digits.insert(std::size_t(at), ",");
  return digits;
}

// The frames of the run at the video's rate as PNG files in a directory, all
// or none.
class FrameFiles : public Output {
 public:
  // Starts the directory; finish() leaves it to the group to put in place.
  static Result<std::unique_ptr<Output>> start(const std::string& dir, PageLook look,
                                               CommitGroup& group);

  bool followsRun() const override { return true; }
  void show(Ticks at, const Page& picture, bool playback) override;
  Status finish(const RunEnd& end) override;

 private:
  FrameFiles(AtomicDirectory dir, PageLook look);
  void write(std::int64_t frame, const Page& picture);

  AtomicDirectory dir_;
  PageLook look_;
  FixedRateFrames frames_{kVideoFrameTicks};
  Status written_;
};

}  // namespace ornament
