/*
 * Turns palette indices into opaque 32-bit pixels through a table built at compile time, so
 * converting a page costs one lookup per dot.
 */
#include "display/window/PagePixels.h"

#include <array>

#include "display/Palette.h"

namespace ornament {

namespace {

constexpr std::array<std::uint32_t, kColourCount> argbTable() {
  std::array<std::uint32_t, kColourCount> table{};
  for (int i = 0; i < kColourCount; ++i) {
    const Rgb c = kPalette[i];
    // For example, red 0xAA, green 0x55 and blue 0 give 0xFFAA5500.
    table[i] = 0xFF000000u | std::uint32_t(c.r) << 16 | std::uint32_t(c.g) << 8 | c.b;
  }
  return table;
}

constexpr std::array<std::uint32_t, kColourCount> kArgb = argbTable();

}  // namespace

std::uint32_t argbOf(int colourIndex) {
  // With 16 colours the mask is 15: index 17 wraps to entry 1.
  return kArgb[colourIndex & (kColourCount - 1)];
}

void pageToArgb(const Page& page, std::uint32_t* pixels, int pitchPx) {
  const std::uint8_t* source = page.data();
  for (int y = 0; y < kScreenHeightPx; ++y, pixels += pitchPx, source += kScreenWidthPx) {
    // A page holds only indices 0..15; the mask keeps a stray value in the table.
    for (int x = 0; x < kScreenWidthPx; ++x) pixels[x] = kArgb[source[x] & (kColourCount - 1)];
  }
}

}  // namespace ornament
