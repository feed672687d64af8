#pragma once

#include <memory>
#include <string>

#include "record/AtomicFile.h"
#include "record/GifEncoder.h"
#include "record/TimelineOutput.h"

namespace ornament {

// While drawing, the screen shows another page 420 times a second. A sample
// every 13th presentFrame (about 32 a second) still shows each page in turn,
// as a 60 Hz screen does with every 7th: 13 is prime to 6 and one more than
// twice 6, so the dots run forwards. A spacing that shares a factor with 6
// shows only some pages; one a little under a multiple of 6 runs backwards.
inline constexpr int kRunGifFrameSpacing = 13;

// The whole run as an animated GIF that plays once, as long as the run: the
// drawing sampled as above, then each playback page for its own pause.
class RunGif : public TimelineOutput {
 public:
  // With a group, finish() leaves the file to it to put in place.
  RunGif(const std::string& path, ImageScale scale, CommitGroup* group = nullptr);

  // Empty when the file could be started, else why not.
  const std::string& error() const { return file_.error(); }

  void show(Ticks at, const Page& picture, bool playback) override;
  std::string finish(Ticks end) override;

 private:
  void add(Ticks at, const Page& picture);

  AtomicFile file_;
  ImageScale scale_;
  std::unique_ptr<GifEncoder> encoder_;
  FixedRateFrames samples_;
  bool playing_ = false;
};

}  // namespace ornament
