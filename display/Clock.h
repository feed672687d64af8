#pragma once

#include <chrono>
#include <cstdint>

namespace ornament {

// The program's time, counted in ticks of 1/9660 s: the least common multiple
// of the two paces it runs at (a presentFrame lasts 1/420 s, a countdown step
// 1/690 s), so both are whole numbers of ticks and a virtual clock is exact.
using Ticks = std::int64_t;
inline constexpr Ticks kTicksPerSecond = 9660;

// The host's monotonic clock, which every real backend keeps time by: never
// the wall clock, which jumps when it is set.
using HostClock = std::chrono::steady_clock;

using TickDuration = std::chrono::duration<Ticks, std::ratio<1, kTicksPerSecond>>;

inline std::chrono::steady_clock::duration toSteady(Ticks ticks) {
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(TickDuration(ticks));
}
inline Ticks toTicks(std::chrono::steady_clock::duration d) {
  return std::chrono::duration_cast<TickDuration>(d).count();
}

}  // namespace ornament
