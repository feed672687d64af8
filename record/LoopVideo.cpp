#include "record/LoopVideo.h"

#include <array>
#include <cstdio>
#include <numeric>

#include "frame/Pacing.h"
#include "record/Video.h"
#include "record/Yuv420.h"

namespace ornament {

namespace {

constexpr int kPlaybackPages = 6;

Ticks pageTicks(std::uint64_t pauseSteps) {
  return Ticks(pauseSteps) * kCountdownStepTicks;
}

// How the loop's pictures repeat: every cycle, and where a page lasts whole
// frames, each held for that many. A cycle that does not end on a frame
// repeats only as far as the references reach.
VideoFormat loopFormat(PageLook look, std::uint64_t pauseSteps) {
  const Ticks page = pageTicks(pauseSteps);
  if (page % kVideoFrameTicks != 0 || page / kVideoFrameTicks > kMostReferenceFrames)
    return videoFormatOf(look, kMostReferenceFrames);
  const int hold = int(page / kVideoFrameTicks);
  return videoFormatOf(look, kPlaybackPages * hold, hold);
}

}  // namespace

std::optional<std::int64_t> loopVideoFrames(std::uint64_t pauseSteps) {
  const Ticks cycle = kPlaybackPages * pageTicks(pauseSteps);
  // The fewest cycles that end on a frame, then as many of those as 10 s takes.
  const std::int64_t whole = kVideoFrameTicks / std::gcd(cycle, kVideoFrameTicks);
  const Ticks block = whole * cycle;
  const std::int64_t blocks = std::max<Ticks>(1, (kShortestLoopVideo + block - 1) / block);
  if (block / kVideoFrameTicks > kMostLoopVideoFrames / blocks) return std::nullopt;
  return blocks * block / kVideoFrameTicks;
}

int loopVideoPage(std::int64_t frame, std::uint64_t pauseSteps) {
  const Ticks page = pageTicks(pauseSteps);
  return int((frame * kVideoFrameTicks) % (kPlaybackPages * page) / page) + 1;
}

Result<std::unique_ptr<VideoSink>> LoopVideo::openEncoder(const std::string& temporary,
                                                          PageLook look, std::uint64_t pauseSteps) {
  auto encoder = openVideoSink(temporary, loopFormat(look, pauseSteps));
  if (!encoder) return encoder.failure();
  if (!(*encoder)->error().empty()) return Failure{(*encoder)->error()};
  return encoder;
}

// Started for the start-up pause's cycle, which most runs end in, so that a
// missing encoder is known before the run.
Result<std::unique_ptr<Output>> LoopVideo::start(const std::string& path, PageLook look,
                                                 CommitGroup& group) {
  auto file = AtomicFile::create(path, &group);
  if (!file) return file.failure();
  auto encoder = openEncoder(file->temporaryPath(), look, kStartUpFrameDelay);
  if (!encoder) return Failure{path + ": " + encoder.error()};
  return std::unique_ptr<Output>(new LoopVideo(std::move(*file), look, std::move(*encoder)));
}

LoopVideo::LoopVideo(AtomicFile file, PageLook look, std::unique_ptr<VideoSink> encoder)
    : file_(std::move(file)), look_(look), encoder_(std::move(encoder)) {}

Status LoopVideo::finish(const RunEnd& end) {
  const auto frames = loopVideoFrames(end.pauseSteps);
  if (!frames) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "%s: a playback cycle of %.1f s makes a loop video over ten minutes long",
                  file_.path().c_str(),
                  double(kPlaybackPages * pageTicks(end.pauseSteps)) / kTicksPerSecond);
    return Failure{text};
  }
  // Another speed: the references are to reach back its cycle instead.
  const VideoFormat started = loopFormat(look_, kStartUpFrameDelay),
                    wanted = loopFormat(look_, end.pauseSteps);
  if (wanted.repeatFrames != started.repeatFrames || wanted.holdFrames != started.holdFrames) {
    encoder_.reset();
    auto encoder = openEncoder(file_.temporaryPath(), look_, end.pauseSteps);
    if (!encoder) return Failure{file_.path() + ": " + encoder.error()};
    encoder_ = std::move(*encoder);
  }
  std::array<Yuv420Image, kPlaybackPages> pages;
  for (int page = 1; page <= kPlaybackPages; ++page)
    pages[std::size_t(page - 1)] = toYuv420(look_.of(end.screen.page(page)));
  for (std::int64_t frame = 0; frame < *frames; ++frame)
    if (!encoder_->add(pages[std::size_t(loopVideoPage(frame, end.pauseSteps) - 1)])) break;
  if (!encoder_->finish()) return Failure{file_.path() + ": " + encoder_->error()};
  return file_.commit();
}

}  // namespace ornament
