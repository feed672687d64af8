#pragma once

#include <cstdint>

#include "display/Clock.h"

namespace ornament {

// A moment of the run in the whole hundredths of a second of GIF delays,
// rounded down. Frames placed at these moments carry the rounding over from
// frame to frame, so an animation keeps its true length: pages of 1/30 s
// last 3, 3, 4, 3, 3 and 4 hundredths.
inline std::int64_t toHundredths(Ticks at) {
  return at * 100 / kTicksPerSecond;
}

}  // namespace ornament
