#pragma once

#include <memory>
#include <string>

#include "record/AtomicFile.h"
#include "record/GifEncoder.h"
#include "record/Output.h"

namespace ornament {

// While drawing, the screen shows another page 420 times a second. A sample
// every 13th presentFrame (about 32 a second) still shows each page in turn,
// as a 60 Hz screen does with every 7th: 13 is prime to 6 and one more than
// twice 6, so the dots run forwards. A spacing that shares a factor with 6
// shows only some pages; one a little under a multiple of 6 runs backwards.
inline constexpr int kRunGifFrameSpacing = 13;

// The whole run as an animated GIF that plays once, as long as the run: the
// drawing sampled as above, then each playback page for its own pause.
class RunGif : public Output {
 public:
  // Starts the file; finish() leaves it to the group to put in place.
  static Result<std::unique_ptr<Output>> start(const std::string& path, ImageScale scale,
                                               CommitGroup& group);

  bool followsRun() const override { return true; }
  void show(Ticks at, const Page& picture, bool playback) override;
  Status finish(const RunEnd& end) override;

 private:
  RunGif(AtomicFile file, ImageScale scale);
  void add(Ticks at, const Page& picture);
  void sampleUntil(Ticks end);

  AtomicFile file_;
  ImageScale scale_;
  GifEncoder encoder_;
  FixedRateFrames samples_;
  bool playing_ = false;
};

}  // namespace ornament
