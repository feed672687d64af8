#include "record/Video.h"

namespace ornament {

Video::Video(const std::string& path, int scale, CommitGroup* group)
    : file_(path, group), scale_{scale, true} {
  if (!file_.stream()) return;
  encoder_ = openVideoSink(file_.temporaryPath(), scale_.width(), scale_.height(), loadError_);
  lastFrame_ = toYuv420(scalePage(lastPicture_, scale_));
}

std::string Video::error() const {
  if (!file_.stream()) return file_.error();
  if (!encoder_) return loadError_;
  if (!encoder_->error().empty()) return file_.path() + ": " + encoder_->error();
  return {};
}

void Video::encode(const Page& picture) {
  if (picture != lastPicture_) {
    lastPicture_ = picture;
    lastFrame_ = toYuv420(scalePage(picture, scale_));
  }
  if (encoder_) encoder_->add(lastFrame_);
}

void Video::show(Ticks at, const Page& picture, bool) {
  frames_.show(at, picture, [&](std::int64_t, const Page& page) { encode(page); });
}

std::string Video::finish(Ticks end) {
  frames_.passUntil(end, [&](std::int64_t, const Page& page) { encode(page); });
  if (!encoder_) return loadError_;
  if (!encoder_->finish()) return file_.path() + ": " + encoder_->error();
  if (!file_.commit()) return file_.error();
  return {};
}

}  // namespace ornament
