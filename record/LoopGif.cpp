/*
 * Writes one playback cycle as an endless GIF: loopGifStarts() sets the timetable, and
 * writeLoopGif() feeds the scaled pages to a GifEncoder at those moments, inside writeWhole(). The
 * timetable's extra last entry is the cycle's end, which finish() needs to time the last page.
 */
#include "record/LoopGif.h"

#include "frame/Pacing.h"
#include "frame/PlaybackPages.h"
#include "record/AtomicFile.h"
#include "record/GifEncoder.h"
#include "record/GifTiming.h"

namespace ornament {

LoopGifStarts loopGifStarts(std::uint64_t pauseSteps) {
  const Ticks pause = Ticks(pauseSteps) * kCountdownStepTicks;
  // Cross-multiplied so that no rounding blurs the limit. Too fast a cycle starts its pages at 0,
  // 2, 4 and so on; otherwise rounded starts still lie at least 2 apart, so add() drops no page
  // for being too short.
  const bool tooFast = pause * 100 < kShortestGifDelay * kTicksPerSecond;
  LoopGifStarts starts{};
  for (int page = 0; page < int(starts.size()); ++page)
    starts[page] = tooFast ? page * kShortestGifDelay : toHundredths(page * pause);
  return starts;
}

Status writeLoopGif(const Screen& screen, std::uint64_t pauseSteps, ImageScale scale,
                    const std::string& path, CommitGroup* group) {
  return writeWhole(path, group, [&](std::FILE* out) -> Status {
    GifEncoder gif(out, scale.width(), scale.height(), GifEncoder::Looping::Forever);
    const auto starts = loopGifStarts(pauseSteps);
    for (int page = kFirstPlaybackPage; page <= kLastPlaybackPage; ++page)
      gif.add(scalePage(screen.page(page), scale), starts[page - kFirstPlaybackPage]);
    if (Status encoded = gif.finish(starts.back()); !encoded)
      return Failure{path + ": " + encoded.error()};
    return {};
  });
}

}  // namespace ornament
