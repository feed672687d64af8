#include "record/Yuv420.h"

#include <array>
#include <cmath>

#include "display/Palette.h"

namespace ornament {

namespace {

// BT.709 weights of red, green and blue in brightness.
constexpr double kRed = 0.2126, kGreen = 0.7152, kBlue = 0.0722;

// A colour's brightness as a weight from 0 to 4096, and its chroma times
// that weight, so that a block sums in integers.
struct Weighted {
  std::int64_t weight, u, v;
};

std::array<Weighted, kColourCount> weightedColours() {
  std::array<Weighted, kColourCount> table{};
  for (int c = 0; c < kColourCount; ++c) {
    const Rgb& rgb = kPalette[c];
    const double luma = (kRed * rgb.r + kGreen * rgb.g + kBlue * rgb.b) / 255;
    const YuvColour yuv = toYuv(c);
    // Full white has luma 1 and weighs 4096; black weighs 0 and so adds nothing to a block.
    const std::int64_t weight = std::llround(luma * 4096);
    table[c] = {weight, std::llround(weight * yuv.u), std::llround(weight * yuv.v)};
  }
  return table;
}

// The most that a black pixel may show of its block's colour after decoding
// in any channel, with room for the encoder's rounding below the 64 at which
// an eye sees a coloured fringe on black.
constexpr double kMostFringe = 40;

// A block that mixes black with a colour: the colour's chroma as far as the
// black pixels, decoded (BT.709, limited range: R = Y' + 1.793 V', G = Y' -
// 0.213 U' - 0.533 V', B = Y' + 2.112 U'), stay below kMostFringe in every
// channel. The dot keeps its hue, a little paler.
void limitForBlack(std::int64_t& u, std::int64_t& v) {
  const double du = double(u) - 128, dv = double(v) - 128;
  const double channels[3] = {1.793 * dv, -0.213 * du - 0.533 * dv, 2.112 * du};
  double keep = 1;
  for (double channel : channels)
    if (channel > kMostFringe) keep = std::fmin(keep, kMostFringe / channel);
  u = 128 + std::llround(du * keep);
  v = 128 + std::llround(dv * keep);
}

std::uint8_t clampByte(double value) {
  return static_cast<std::uint8_t>(std::lround(std::fmin(255, std::fmax(0, value))));
}

}  // namespace

// White gives 235, 128, 128 and black 16, 128, 128. Pure blue reaches the top of the chroma range:
// its difference divides out to one half, and 128 + 224 / 2 = 240.
YuvColour toYuv(int colour) {
  const Rgb& c = kPalette[colour];
  const double r = c.r / 255.0, g = c.g / 255.0, b = c.b / 255.0;
  const double luma = kRed * r + kGreen * g + kBlue * b;
  return {16 + 219 * luma, 128 + 224 * (b - luma) / (2 * (1 - kBlue)),
          128 + 224 * (r - luma) / (2 * (1 - kRed))};
}

Yuv420Image toYuv420(const IndexedImage& image) {
  static const std::array<Weighted, kColourCount> colours = weightedColours();
  static const std::array<std::uint8_t, kColourCount> brightness = [] {
    std::array<std::uint8_t, kColourCount> table{};
    for (int c = 0; c < kColourCount; ++c) table[c] = clampByte(toYuv(c).y);
    return table;
  }();
  Yuv420Image out;
  out.width = image.width;
  out.height = image.height;
  out.y.resize(std::size_t(image.width) * image.height);
  for (std::size_t i = 0; i < out.y.size(); ++i) out.y[i] = brightness[image.pixels[i]];
  const int blocksWide = image.width / 2, blocksHigh = image.height / 2;
  out.u.assign(std::size_t(blocksWide) * blocksHigh, 128);
  out.v.assign(out.u.size(), 128);
  for (int by = 0; by < blocksHigh; ++by) {
    const std::uint8_t* top = image.pixels.data() + std::size_t(2 * by) * image.width;
    const std::uint8_t* bottom = top + image.width;
    for (int bx = 0; bx < blocksWide; ++bx) {
      const std::uint8_t block[4] = {top[2 * bx], top[2 * bx + 1], bottom[2 * bx],
                                     bottom[2 * bx + 1]};
      if ((block[0] | block[1] | block[2] | block[3]) == 0) continue;  // black: no colour
      std::int64_t weight = 0, u = 0, v = 0;
      for (std::uint8_t c : block) {
        weight += colours[c].weight;
        u += colours[c].u;
        v += colours[c].v;
      }
      // Rounded to nearest; chroma stays within 16..240, so no clamping.
      std::int64_t blockU = (u + weight / 2) / weight, blockV = (v + weight / 2) / weight;
      if (block[0] == 0 || block[1] == 0 || block[2] == 0 || block[3] == 0)
        limitForBlack(blockU, blockV);
      const std::size_t at = std::size_t(by) * blocksWide + bx;
      out.u[at] = std::uint8_t(blockU);
      out.v[at] = std::uint8_t(blockV);
    }
  }
  return out;
}

}  // namespace ornament
