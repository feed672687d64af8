/*
 * Overlays the playback pages, scales the result and encodes it as a PNG into the stream
 * writeWhole supplies; an encoding failure is returned with the path in front.
 */
#include "record/StillPng.h"

#include "display/PageOverlay.h"
#include "frame/PlaybackPages.h"
#include "record/AtomicFile.h"
#include "record/IndexedPng.h"

namespace ornament {

Status writeStillPng(const Screen& screen, ImageScale scale, const std::string& path,
                     CommitGroup* group) {
  return writeWhole(path, group, [&](std::FILE* out) -> Status {
    const IndexedImage still =
        scalePage(overlayPages(screen, kFirstPlaybackPage, kLastPlaybackPage), scale);
    if (Status encoded = encodePng(still, out); !encoded)
      return Failure{path + ": " + encoded.error()};
    return {};
  });
}

}  // namespace ornament
