#pragma once

#include <cstdint>

#include "display/Display.h"
#include "frame/DrawingState.h"

namespace ornament {

// The longest playback pause, in countdown steps. A single-precision
// countdown by 1 is exact up to 2^24; beyond it the decrement stops changing
// the count (24,117,248 - 1 rounds back to 24,117,248) and the pause would
// never end. So a pause lasts ceil(frameDelay) steps up to this bound, about
// 6.75 hours, and this bound for any longer frameDelay, infinity included.
inline constexpr std::uint64_t kMaxPauseSteps = std::uint64_t{1} << 24;

// Plays pages 1..6 onto page 0 in an endless cycle until Esc or Enter ends
// the program. Never returns.
[[noreturn]] void playLoop(Display& display, DrawingState& state);

// Reads one key: the left arrow doubles frameDelay, the right arrow halves it
// (never below 1), Esc ends the program; then counts the pause down. Returns
// the pause's steps, whose real time playLoop lets pass.
std::uint64_t pollSpeedKeys(Display& display, DrawingState& state);

// The countdown of one pause, from frameDelay: the number of steps it runs.
std::uint64_t countdownSteps(float frameDelay);

}  // namespace ornament
