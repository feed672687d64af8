#pragma once

#include <cstdint>

#include "display/Screen.h"

namespace ornament {

// A colour as a 32-bit pixel 0xAARRGGBB, opaque: the layout of SDL's ARGB8888
// and of most window systems' native pixels.
std::uint32_t argbOf(int colourIndex);

// Converts a page of colour indices to ARGB pixels through the 16-colour
// palette. `pixels` holds 200 rows, each `pitchPx` pixels apart (at least
// 320); pixels past a row's 320 are left alone.
void pageToArgb(const Page& page, std::uint32_t* pixels, int pitchPx);

}  // namespace ornament
