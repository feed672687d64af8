#include "record/RunGif.h"

#include "frame/Pacing.h"
#include "record/GifTiming.h"

namespace ornament {

RunGif::RunGif(const std::string& path, ImageScale scale, CommitGroup* group)
    : file_(path, group), scale_(scale), samples_(kRunGifFrameSpacing * kPresentFrameTicks) {
  if (file_.stream())
    encoder_ = std::make_unique<GifEncoder>(file_.stream(), scale.width(), scale.height(),
                                            GifEncoder::Looping::Once);
}

void RunGif::add(Ticks at, const Page& picture) {
  encoder_->add(scalePage(picture, scale_), toHundredths(at));
}

void RunGif::show(Ticks at, const Page& picture, bool playback) {
  if (!playing_) {
    samples_.passUntil(at, [&](std::int64_t k, const Page& page) {
      add(k * kRunGifFrameSpacing * kPresentFrameTicks, page);
    });
  }
  samples_.show(at, picture, [](std::int64_t, const Page&) {});
  if (playback) {
    playing_ = true;
    add(at, picture);
  }
}

std::string RunGif::finish(Ticks end) {
  if (!playing_) {
    samples_.passUntil(end, [&](std::int64_t k, const Page& page) {
      add(k * kRunGifFrameSpacing * kPresentFrameTicks, page);
    });
  }
  if (!encoder_->finish(toHundredths(end))) return file_.path() + ": " + encoder_->error();
  if (!file_.commit()) return file_.error();
  return {};
}

}  // namespace ornament
