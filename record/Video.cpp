/*
 * Turns screen changes into evenly timed frames: each change first encodes the frames due before
 * it with the old picture, and finish() encodes the rest.
 */
#include "record/Video.h"

namespace ornament {

Result<std::unique_ptr<Output>> Video::start(const std::string& path, PageLook look,
                                             CommitGroup& group) {
  ORNAMENT_TRY_ASSIGN(AtomicFile file, AtomicFile::create(path, &group));
  ORNAMENT_TRY_ASSIGN(std::unique_ptr<VideoSink> encoder,
                      openVideoSink(file.temporaryPath(), videoFormatOf(look, kRepeatFrames)));
  if (!encoder->error().empty()) return Failure{path + ": " + encoder->error()};
  return std::unique_ptr<Output>(new Video(std::move(file), look, std::move(encoder)));
}

// lastFrame_ is converted from the blank lastPicture_, so encode() can compare from the first
// frame on; both it and look_ must be declared earlier.
Video::Video(AtomicFile file, PageLook look, std::unique_ptr<VideoSink> encoder)
    : file_(std::move(file)),
      look_(look),
      encoder_(std::move(encoder)),
      lastFrame_(toYuv420(look_.of(lastPicture_))) {}

void Video::encode(const Page& picture) {
  if (picture != lastPicture_) {
    lastPicture_ = picture;
    lastFrame_ = toYuv420(look_.of(picture));
  }
  encoder_->add(lastFrame_);
}

void Video::show(Ticks at, const Page& picture, bool) {
  frames_.show(at, picture, [&](std::int64_t, const Page& page) { encode(page); });
}

Status Video::finish(const RunEnd& end) {
  // The end itself is excluded: a run of 0.05 s gets frames 0, 1 and 2, not frame 3.
  frames_.passUntil(end.at, [&](std::int64_t, const Page& page) { encode(page); });
  // The encoder writes to the temporary path, so it must complete the file before the commit.
  if (!encoder_->finish()) return Failure{file_.path() + ": " + encoder_->error()};
  return file_.commit();
}

}  // namespace ornament
