#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ornament::testing {

struct WebpFrame {
  std::vector<std::array<std::uint8_t, 4>> canvas;  // RGBA, as a viewer shows it
  int endMilliseconds = 0;                          // when the frame gives way
};

struct DecodedWebp {
  int width = 0, height = 0;
  int loopCount = -1;  // 0 is forever
  bool lossless = false;
  std::vector<WebpFrame> frames;
};

// Reads an animated WebP with libwebp's animation decoder, every frame as
// the whole canvas. nullopt when libwebp cannot read it.
std::optional<DecodedWebp> readWebp(const std::string& path);

}  // namespace ornament::testing
