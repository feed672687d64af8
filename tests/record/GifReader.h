#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "record/ImageScale.h"

namespace ornament::testing {

struct GifFrame {
  IndexedImage picture;  // the whole canvas as a viewer shows it
  int delay = 0;         // hundredths of a second
  int left = 0, top = 0, width = 0, height = 0;
  bool transparent = false;
};

struct DecodedGif {
  int width = 0, height = 0;
  std::vector<std::array<std::uint8_t, 3>> palette;  // the global one
  std::optional<int> loopCount;                      // from NETSCAPE2.0; 0 is forever
  bool localPalettes = false;
  std::vector<GifFrame> frames;
  int totalDelay() const;
};

// Reads a GIF with giflib and plays it: each frame's picture is the canvas
// after that frame was drawn. nullopt when giflib cannot read it.
std::optional<DecodedGif> readGif(const std::string& path);

}  // namespace ornament::testing
