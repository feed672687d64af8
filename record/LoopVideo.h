#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "record/AtomicFile.h"
#include "record/Framing.h"
#include "record/Output.h"
#include "record/VideoModule.h"

namespace ornament {

// A loop video lasts at least this long, which video sites and feeds want
// of a clip, and at most the longest below.
inline constexpr Ticks kShortestLoopVideo = 10 * kTicksPerSecond;
inline constexpr std::int64_t kMostLoopVideoFrames = 10 * 60 * 60;  // ten minutes

// How long the loop video of a playback cycle with pages of `pauseSteps`
// countdown steps is: the fewest whole cycles that fill whole frames of
// 1/60 s and last at least 10 s, so that a player repeating the file shows no
// jump. nullopt when that is more than ten minutes.
std::optional<std::int64_t> loopVideoFrames(std::uint64_t pauseSteps);
// The page (1 to 6) that frame k of the loop shows: the cycle's page at k/60 s.
int loopVideoPage(std::int64_t frame, std::uint64_t pauseSteps);

// The finished ornament's playback cycle as an H.264 MP4 at 60 frames a
// second, repeated for a whole number of cycles; made when the run has
// ended, from pages 1 to 6 and the pause then in force.
class LoopVideo : public Output {
 public:
  // Starts the file and the encoder; finish() leaves the file to the group.
  static Result<std::unique_ptr<Output>> start(const std::string& path, PageLook look,
                                               CommitGroup& group);

  Status finish(const RunEnd& end) override;

 private:
  LoopVideo(AtomicFile file, PageLook look, std::unique_ptr<VideoSink> encoder);
  static Result<std::unique_ptr<VideoSink>> openEncoder(const std::string& temporary, PageLook look,
                                                        std::uint64_t pauseSteps);

  AtomicFile file_;
  PageLook look_;
  std::unique_ptr<VideoSink> encoder_;
};

}  // namespace ornament
