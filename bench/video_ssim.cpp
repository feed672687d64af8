// video-ssim VIDEO FRAMES: how closely a video shows the recorder's PNG
// frames (DIR/00000.png, ...), as the structural similarity of each decoded
// frame to its PNG in RGB, averaged over the three channels. Prints the
// frame counts, the mean and the lowest SSIM. The windows are 8 x 8 pixels
// every 4, as FFmpeg's and x264's SSIM take them.

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "record/FrameFiles.h"
#include "tests/PngFixtures.h"
#include "tests/record/VideoReader.h"

namespace {

using ornament::testing::PaletteImage;
using ornament::testing::RgbFrame;

// The sums of one channel over a 4 x 4 block of both pictures.
struct BlockSums {
  double a = 0, b = 0, aa = 0, bb = 0, ab = 0;
  void add(const BlockSums& other) {
    a += other.a, b += other.b, aa += other.aa, bb += other.bb, ab += other.ab;
  }
};

double windowSsim(const BlockSums& s, double count) {
  constexpr double kC1 = (0.01 * 255) * (0.01 * 255), kC2 = (0.03 * 255) * (0.03 * 255);
  const double meanA = s.a / count, meanB = s.b / count;
  const double varA = s.aa / count - meanA * meanA, varB = s.bb / count - meanB * meanB;
  const double covariance = s.ab / count - meanA * meanB;
  return (2 * meanA * meanB + kC1) * (2 * covariance + kC2) /
         ((meanA * meanA + meanB * meanB + kC1) * (varA + varB + kC2));
}

// The mean SSIM of the three channels.
double frameSsim(const RgbFrame& decoded, const PaletteImage& png) {
  const int columns = decoded.width / 4, rows = decoded.height / 4;
  std::vector<std::array<BlockSums, 3>> blocks(std::size_t(columns) * rows);
  for (int y = 0; y < rows * 4; ++y)
    for (int x = 0; x < columns * 4; ++x) {
      const auto& want = png.palette[png.pixels[std::size_t(y) * png.width + x]];
      const auto& got = decoded.at(x, y);
      auto& block = blocks[std::size_t(y / 4) * columns + x / 4];
      for (int channel = 0; channel < 3; ++channel) {
        const double a = want[channel], b = got[channel];
        block[channel].add({a, b, a * a, b * b, a * b});
      }
    }
  double total = 0;
  for (int y = 0; y + 1 < rows; ++y)
    for (int x = 0; x + 1 < columns; ++x)
      for (int channel = 0; channel < 3; ++channel) {
        const auto at = [&](int dx, int dy) {
          return blocks[std::size_t(y + dy) * columns + x + dx][channel];
        };
        BlockSums window = at(0, 0);
        window.add(at(1, 0));
        window.add(at(0, 1));
        window.add(at(1, 1));
        total += windowSsim(window, 64);
      }
  return total / (3.0 * (columns - 1) * (rows - 1));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: video-ssim VIDEO FRAMES-DIR\n");
    return 2;
  }
  const std::string frames = argv[2];
  double total = 0, lowest = 1;
  int compared = 0, lowestFrame = -1;
  bool mismatch = false;
  const auto video = ornament::testing::readVideo(
      argv[1], [](int) { return true; },
      [&](int number, const RgbFrame& decoded) {
        const auto png =
            ornament::testing::readPalettePng(frames + "/" + ornament::frameFileName(number));
        if (!png || png->width != decoded.width || png->height != decoded.height) {
          mismatch = true;
          return;
        }
        const double ssim = frameSsim(decoded, *png);
        total += ssim;
        ++compared;
        if (ssim < lowest) lowest = ssim, lowestFrame = number;
      });
  if (!video) {
    std::fprintf(stderr, "video-ssim: cannot read %s\n", argv[1]);
    return 1;
  }
  std::printf("frames %d compared %d mean-ssim %.4f lowest %.4f at %d\n", video->frameCount,
              compared, compared ? total / compared : 0.0, lowest, lowestFrame);
  return mismatch || compared != video->frameCount ? 1 : 0;
}
