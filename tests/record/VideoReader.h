#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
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
  std::pair<int, int> pixelAspect{1, 1};       // width to height
  int rateNumerator = 0, rateDenominator = 0;  // frames a second
  int frameCount = 0;
  std::vector<long long> presentationTimes;  // in frames
  std::vector<int> packetBytes;              // each compressed frame's, in file order
  std::string pictureTypes;                  // each frame's, in order: I, P or B
  std::map<int, RgbFrame> kept;              // the frames asked for, as RGB
};

// Decodes a video file with libavformat and libavcodec, keeping the frames
// numbered in `keep` (from 0) converted to RGB by the stream's BT.709
// limited-range matrix. nullopt when it cannot be read.
std::optional<DecodedVideo> readVideo(const std::string& path, const std::set<int>& keep);

// Decodes the same way, handing each frame that `wanted` takes in turn to
// `seen` (its number and its RGB) instead of keeping any: for reading a
// whole long video.
std::optional<DecodedVideo> readVideo(const std::string& path,
                                      const std::function<bool(int)>& wanted,
                                      const std::function<void(int, const RgbFrame&)>& seen);

}  // namespace ornament::testing
