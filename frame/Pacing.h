#pragma once

#include "display/Clock.h"

namespace ornament {

// How long the program's steps last in real time. A presentFrame lasts 1/420 s,
// so the 16,911 of the whole ornament take about 40.3 s and a 60 Hz screen
// shows every 7th, one page of the cycle per refresh. A countdown step lasts
// 1/690 s, so the default playback pause of 23 steps is 1/30 s.
inline constexpr Ticks kPresentFrameTicks = kTicksPerSecond / 420;
inline constexpr Ticks kCountdownStepTicks = kTicksPerSecond / 690;
static_assert(kPresentFrameTicks * 420 == kTicksPerSecond);
static_assert(kCountdownStepTicks * 690 == kTicksPerSecond);

// The playback pause start-up sets, in countdown steps (its frameDelay).
inline constexpr int kStartUpFrameDelay = 23;

}  // namespace ornament
