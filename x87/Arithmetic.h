#pragma once

#include <cstdint>

#include "x87/Extended.h"

namespace ornament {

// The program computes each statement at the x87's extended precision from
// single-precision operands and rounds once, when it stores the result in a
// float. Writing the first operand of every expression as ext(...) keeps the
// whole expression in Extended, left to right as written.
inline Extended ext(float value) {
  return value;
}

// The program's pi is the single 0x40490F4F, 3.14155936..., not 3.14159265...
// (The builtin: the web build's libc++ has no std::bit_cast yet.)
inline constexpr float kProgramPi = __builtin_bit_cast(float, std::uint32_t{0x40490F4F});

// Counted loops test the counter against a bound evaluated once, before each
// pass, and add the step after it; the counter is stored (rounded) each time.
template <typename Body>
void countedLoop(float& counter, float first, float last, float step, Body body) {
  for (counter = first; !(counter > last); counter = float(ext(counter) + step)) body();
}

}  // namespace ornament
