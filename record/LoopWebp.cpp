/*
 * Turns the screen's six playback pages into one looping WebP animation, built whole in memory and
 * only then written out. Each page is enlarged, expanded from colour indices to RGBA and handed to
 * libwebp's encoder with its start time. The encoder is told when frames start, not how long they
 * last, so the pages must go in order and the cycle's end must follow them.
 */
#include "record/LoopWebp.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <memory>
#include <vector>

#include "display/Palette.h"
#include "record/AtomicFile.h"
#include "record/LoopGif.h"

namespace ornament {

namespace {

constexpr int kMillisecondsPerHundredth = 10;

struct AnimationDeleter {
  void operator()(WebPAnimEncoder* encoder) const { WebPAnimEncoderDelete(encoder); }
};
using Animation = std::unique_ptr<WebPAnimEncoder, AnimationDeleter>;

// One picture as libwebp takes it, opaque RGBA.
class RgbaPicture {
 public:
  RgbaPicture() { ready_ = WebPPictureInit(&picture_) != 0; }
  ~RgbaPicture() { WebPPictureFree(&picture_); }
  // A copy would free the same pixel buffers a second time.
  RgbaPicture(const RgbaPicture&) = delete;
  RgbaPicture& operator=(const RgbaPicture&) = delete;

  // Pixel i fills bytes 4i to 4i + 3, so pixel 2 takes bytes 8 to 11. The import copies them, so
  // the vector may go when this returns.
  bool load(const IndexedImage& image) {
    std::vector<std::uint8_t> rgba(image.pixels.size() * 4);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
      const Rgb colour = kPalette[image.pixels[i]];
      rgba[4 * i] = colour.r, rgba[4 * i + 1] = colour.g, rgba[4 * i + 2] = colour.b;
      rgba[4 * i + 3] = 0xFF;
    }
    // Set before the import, which would otherwise convert to YUV and lose exact colours.
    picture_.use_argb = 1;
    picture_.width = image.width;
    picture_.height = image.height;
    return ready_ && WebPPictureImportRGBA(&picture_, rgba.data(), image.width * 4) != 0;
  }
  WebPPicture* get() { return &picture_; }

 private:
  WebPPicture picture_{};
  bool ready_ = false;
};

// The cycle's six pages, each for its pause, into `data`; a failure says
// what libwebp said.
Status encodeCycle(const Screen& screen, std::uint64_t pauseSteps, ImageScale scale,
                   WebPData& data) {
  WebPAnimEncoderOptions options;
  WebPConfig config;
  // These calls fill in every default, so the settings below must come after them.
  if (!WebPAnimEncoderOptionsInit(&options) || !WebPConfigInit(&config))
    return Failure{"this libwebp does not match its headers"};
  options.anim_params.loop_count = 0;  // forever
  // Opaque black. libwebp keeps the colour as it goes into the file, Blue,
  // Green, Red, Alpha from the lowest byte up: alpha is the top byte.
  options.anim_params.bgcolor = 0xFF000000;
  config.lossless = 1;
  Animation animation(WebPAnimEncoderNew(scale.width(), scale.height(), &options));
  if (!animation) return Failure{"out of memory"};
  const auto starts = loopGifStarts(pauseSteps);
  // Pages of 1/30 s start at 0, 3, 6 and 10 hundredths, passed on as 0, 30, 60 and 100 ms.
  for (int page = 1; page <= 6; ++page) {
    RgbaPicture picture;
    if (!picture.load(scalePage(screen.page(page), scale))) return Failure{"out of memory"};
    if (!WebPAnimEncoderAdd(animation.get(), picture.get(),
                            int(starts[page - 1] * kMillisecondsPerHundredth), &config))
      return Failure{WebPAnimEncoderGetError(animation.get())};
  }
  // The null frame at the cycle's end gives page 6 its length; without it libwebp would have to
  // guess one.
  if (!WebPAnimEncoderAdd(animation.get(), nullptr, int(starts[6] * kMillisecondsPerHundredth),
                          nullptr) ||
      !WebPAnimEncoderAssemble(animation.get(), &data))
    return Failure{WebPAnimEncoderGetError(animation.get())};
  return {};
}

}  // namespace

Status writeLoopWebp(const Screen& screen, std::uint64_t pauseSteps, ImageScale scale,
                     const std::string& path, CommitGroup* group) {
  return writeWhole(path, group, [&](std::FILE* out) -> Status {
    WebPData data;
    // Lets the clear below run even when encoding failed before any data was assembled.
    WebPDataInit(&data);
    const Status encoded = encodeCycle(screen, pauseSteps, scale, data);
    const bool written = encoded && std::fwrite(data.bytes, 1, data.size, out) == data.size;
    WebPDataClear(&data);
    if (!encoded) return Failure{path + ": WebP encoding: " + encoded.error()};
    if (!written) return Failure{path + ": write failed"};
    return {};
  });
}

}  // namespace ornament
