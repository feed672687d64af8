#pragma once

#include <array>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ornament::testing {

struct RgbFrame {
  int width = 0, height = 0;
  std::vector<std::array<int, 3>> pixels;
  std::array<int, 3> at(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
};

struct DecodedVideo {
  std::string container, codec, pixelFormat;
  int width = 0, height = 0;
  int rateNumerator = 0, rateDenominator = 0;  // frames a second
  int frameCount = 0;
  std::vector<long long> presentationTimes;  // in frames
  std::map<int, RgbFrame> kept;              // the frames asked for, as RGB
};

// Decodes a video file with libavformat and libavcodec, keeping the frames
// numbered in `keep` (from 0) converted to RGB by the stream's BT.709
// limited-range matrix. nullopt when it cannot be read.
std::optional<DecodedVideo> readVideo(const std::string& path, const std::set<int>& keep);

}  // namespace ornament::testing
