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
  // Copied forwards, no insertion: GCC 12 warns falsely (-Wrestrict) on
  // std::string::insert.
  const std::string digits = std::to_string(count);
  const std::size_t sign = count < 0 ? 1 : 0;
  std::string text = digits.substr(0, sign);
  for (std::size_t i = sign; i < digits.size(); ++i) {
    if (i > sign && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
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
