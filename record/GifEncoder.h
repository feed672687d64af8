#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "base/Result.h"
#include "record/ImageScale.h"

struct GifFileType;

namespace ornament {

// GIF delays are whole hundredths of a second, and browsers show a delay
// under 2/100 s as 1/10 s, so no frame may be shorter than this.
inline constexpr std::int64_t kShortestGifDelay = 2;

// Writes an animated GIF as its pictures arrive, each with the moment it
// starts in hundredths of a second; a frame lasts until the next one starts.
// One global palette of the 16 standard colours. Each frame holds only the
// rectangle that changed since the frame before, with the unchanged pixels in
// it transparent where that encodes smaller.
class GifEncoder {
 public:
  enum class Looping { Forever, Once };

  GifEncoder(std::FILE* out, int width, int height, Looping looping);
  ~GifEncoder();
  GifEncoder(const GifEncoder&) = delete;
  GifEncoder& operator=(const GifEncoder&) = delete;

  // The picture from `start` on. A picture equal to the one before it, or
  // starting less than kShortestGifDelay after it, is left out: the one
  // before shows on.
  void add(const IndexedImage& image, std::int64_t start);
  // The animation ends at `end`. A last frame that would be too short is
  // left out too. Writes what is held and the trailer; a failure says what
  // went wrong first, since the start.
  Status finish(std::int64_t end);

  struct Rectangle {
    int left = 0, top = 0, width = 0, height = 0;
  };

 private:
  struct Frame {
    IndexedImage image;
    std::int64_t start;
  };
  // What a frame writes: the rectangle that changed, its pixels, and the
  // colour that stands for the unchanged ones (NO_TRANSPARENT_COLOR: none).
  struct Patch {
    Rectangle area;
    std::vector<std::uint8_t> pixels;
    int transparent;
  };
  Patch patchOf(const IndexedImage& image) const;
  Status writeLoopingForever();
  Status writeHeld(std::int64_t end);
  Status write(const Frame& frame, std::int64_t delay);
  Status put(const Rectangle& area, std::vector<std::uint8_t>& pixels, int transparent,
             std::int64_t delay);
  Status check(int status) const;
  // giflib's output function: writes to out_, keeping why a write failed.
  static int writeOut(GifFileType* gif, const unsigned char* data, int length);
  // What went wrong: the write's error where there was one, else giflib's.
  Failure whyFailed(int gifError) const;

  std::FILE* out_;
  int writeError_ = 0;  // errno of the first write that failed
  GifFileType* gif_ = nullptr;
  int width_, height_;
  std::optional<Frame> previous_, latest_;  // not yet written: the last may still go
  IndexedImage canvas_;                     // what a viewer shows after the frames written
  Status status_;  // the first failure: giflib's file cannot go on after one
};

}  // namespace ornament
