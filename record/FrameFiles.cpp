/*
 * Saves the run's pictures as numbered PNG files in a directory that is kept whole or not at all.
 * show() and finish() pass the time on to frames_, which hands frame numbers and pages back to
 * write(). The first failure stays in written_, stops further writing and keeps finish() from
 * committing the directory.
 */
#include "record/FrameFiles.h"

#include <cstdio>

#include "record/IndexedPng.h"

namespace ornament {

std::string frameFileName(std::int64_t frame) {
  char name[32];
  std::snprintf(name, sizeof name, "%05lld.png", static_cast<long long>(frame));
  return name;
}

Result<std::unique_ptr<Output>> FrameFiles::start(const std::string& dir, PageLook look,
                                                  CommitGroup& group) {
  ORNAMENT_TRY_ASSIGN(AtomicDirectory directory,
                      AtomicDirectory::create(dir, &group, Filling::NewOrEmpty));
  return std::unique_ptr<Output>(new FrameFiles(std::move(directory), look));
}

FrameFiles::FrameFiles(AtomicDirectory dir, PageLook look) : dir_(std::move(dir)), look_(look) {}

void FrameFiles::write(std::int64_t frame, const Page& picture) {
  if (!written_) return;
  // Numbers start at 0, so 99999 is the last one accepted.
  if (frame >= kMostFrameFiles) {
    written_ = Failure{dir_.path() + ": more than " + withThousands(kMostFrameFiles) +
                       " frames; end the run sooner with --until"};
    return;
  }
  const std::string name = frameFileName(frame);
  if (Status png = writePngFile(look_.of(picture), dir_.pathOf(name)); !png)
    written_ = Failure{dir_.path() + "/" + name + ": " + png.error()};
}

void FrameFiles::show(Ticks at, const Page& picture, bool) {
  frames_.show(at, picture, [&](std::int64_t k, const Page& page) { write(k, page); });
}

Status FrameFiles::finish(const RunEnd& end) {
  // The frames up to the end come first, as writing them can still set written_.
  frames_.passUntil(end.at, [&](std::int64_t k, const Page& page) { write(k, page); });
  if (!written_) return written_;
  return dir_.commit();
}

}  // namespace ornament
