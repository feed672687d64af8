#include "record/StillPng.h"

#include "frame/PlaybackPages.h"
#include "record/AtomicFile.h"
#include "record/IndexedPng.h"

namespace ornament {

Page overlayPlaybackPages(const Screen& screen) {
  Page overlay{};
  for (int page = kFirstPlaybackPage; page <= kLastPlaybackPage; ++page) {
    const Page& dots = screen.page(page);
    for (std::size_t i = 0; i < overlay.size(); ++i)
      if (dots[i] != 0) overlay[i] = dots[i];
  }
  return overlay;
}

Status writeStillPng(const Screen& screen, ImageScale scale, const std::string& path,
                     CommitGroup* group) {
  return writeWhole(path, group, [&](std::FILE* out) -> Status {
    if (!encodePng(scalePage(overlayPlaybackPages(screen), scale), out))
      return Failure{path + ": PNG encoding failed"};
    return {};
  });
}

}  // namespace ornament
