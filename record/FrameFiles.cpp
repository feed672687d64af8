#include "record/FrameFiles.h"

#include <cstdio>

#include "record/IndexedPng.h"

namespace ornament {

std::string frameFileName(std::int64_t frame) {
  char name[32];
  std::snprintf(name, sizeof name, "%05lld.png", static_cast<long long>(frame));
  return name;
}

FrameFiles::FrameFiles(const std::string& dir, ImageScale scale, CommitGroup* group)
    : dir_(dir, group), scale_(scale) {}

void FrameFiles::write(std::int64_t frame, const Page& picture) {
  if (!problem_.empty()) return;
  if (frame >= kMostFrameFiles) {
    problem_ = dir_.path() + ": more than 100,000 frames; end the run sooner with --until";
    return;
  }
  const std::string name = frameFileName(frame);
  if (!writePngFile(scalePage(picture, scale_), dir_.pathOf(name)).empty())
    problem_ = dir_.path() + "/" + name + ": write failed";
}

void FrameFiles::show(Ticks at, const Page& picture, bool) {
  frames_.show(at, picture, [&](std::int64_t k, const Page& page) { write(k, page); });
}

std::string FrameFiles::finish(Ticks end) {
  frames_.passUntil(end, [&](std::int64_t k, const Page& page) { write(k, page); });
  if (!problem_.empty()) return problem_;
  if (!dir_.commit()) return dir_.error();
  return {};
}

}  // namespace ornament
