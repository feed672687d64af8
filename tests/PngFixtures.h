#pragma once

#include <optional>
#include <string>

#include "display/Screen.h"

namespace ornament::testing {

struct PaletteImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;  // palette indices
  std::vector<std::array<std::uint8_t, 3>> palette;
};

// Reads a palette PNG as written for a page; nullopt when it is not one.
std::optional<PaletteImage> readPalettePng(const std::string& path);

}  // namespace ornament::testing
