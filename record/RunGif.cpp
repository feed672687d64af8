/*
 * Samples the drawing at a fixed spacing until the first playback picture, then adds one GIF frame
 * for each picture shown; finish() completes the GIF before committing its file.
 */
#include "record/RunGif.h"

#include "frame/Pacing.h"
#include "record/GifTiming.h"

namespace ornament {

Result<std::unique_ptr<Output>> RunGif::start(const std::string& path, ImageScale scale,
                                              CommitGroup& group) {
  ORNAMENT_TRY_ASSIGN(AtomicFile file, AtomicFile::create(path, &group));
  return std::unique_ptr<Output>(new RunGif(std::move(file), scale));
}

// encoder_ is built on the stream of file_, so file_ must stay declared before it.
RunGif::RunGif(AtomicFile file, ImageScale scale)
    : file_(std::move(file)),
      scale_(scale),
      encoder_(file_.stream(), scale.width(), scale.height(), GifEncoder::Looping::Once),
      samples_(kRunGifFrameSpacing * kPresentFrameTicks) {}

void RunGif::add(Ticks at, const Page& picture) {
  encoder_.add(scalePage(picture, scale_), toHundredths(at));
}

void RunGif::sampleUntil(Ticks end) {
  if (playing_) return;
  samples_.passUntil(end, [&](std::int64_t k, const Page& page) {
    add(k * kRunGifFrameSpacing * kPresentFrameTicks, page);
  });
}

void RunGif::show(Ticks at, const Page& picture, bool playback) {
  sampleUntil(at);
  // sampleUntil() has already added the samples due while drawing; in playback this empty callback
  // drops them. One due exactly at `at` is still pending, so the first playback page is not added
  // twice.
  samples_.show(at, picture, [](std::int64_t, const Page&) {});
  if (playback) {
    playing_ = true;
    add(at, picture);
  }
}

Status RunGif::finish(const RunEnd& end) {
  sampleUntil(end.at);
  if (Status encoded = encoder_.finish(toHundredths(end.at)); !encoded)
    return Failure{file_.path() + ": " + encoded.error()};
  return file_.commit();
}

}  // namespace ornament
