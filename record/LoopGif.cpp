#include "record/LoopGif.h"

#include "frame/Pacing.h"
#include "record/AtomicFile.h"
#include "record/GifEncoder.h"
#include "record/GifTiming.h"

namespace ornament {

std::array<std::int64_t, 7> loopGifStarts(std::uint64_t pauseSteps) {
  const Ticks pause = Ticks(pauseSteps) * kCountdownStepTicks;
  const bool tooFast = pause * 100 < kShortestGifDelay * kTicksPerSecond;
  std::array<std::int64_t, 7> starts{};
  for (int page = 0; page < 7; ++page)
    starts[page] = tooFast ? page * kShortestGifDelay : toHundredths(page * pause);
  return starts;
}

Status writeLoopGif(const Screen& screen, std::uint64_t pauseSteps, ImageScale scale,
                    const std::string& path, CommitGroup* group) {
  return writeWhole(path, group, [&](std::FILE* out) -> Status {
    GifEncoder gif(out, scale.width(), scale.height(), GifEncoder::Looping::Forever);
    const auto starts = loopGifStarts(pauseSteps);
    for (int page = 1; page <= 6; ++page)
      gif.add(scalePage(screen.page(page), scale), starts[page - 1]);
    if (Status encoded = gif.finish(starts[6]); !encoded)
      return Failure{path + ": " + encoded.error()};
    return {};
  });
}

}  // namespace ornament
