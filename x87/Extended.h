#pragma once

#include <bit>
#include <cstdint>

#if ORNAMENT_CHECK_EXTENDED
#include "x87/CheckedExtended.h"
#elif ORNAMENT_SOFT_EXTENDED
#include "x87/SoftExtended.h"
#else
#include <cmath>
#endif

// Each statement rounds once, when it is stored in a single. Where float is
// evaluated in a wider format (32-bit x86 without SSE math) the compiler
// keeps stored singles unrounded in registers unless the build makes every
// store round (cmake/RoundedStores.cmake); never build inexact in silence.
#if __FLT_EVAL_METHOD__ != 0 && !ORNAMENT_STORES_ROUNDED
#error "stores are not rounded where float is evaluated wider: see cmake/RoundedStores.cmake"
#endif

namespace ornament {

// The x87's extended precision, in which the program evaluates every
// statement. Where long double is the x87's own format (x86-64 Linux) it is
// the fastest; elsewhere (the web, aarch64, a long double of 64 bits) the
// build takes the software type instead, which gives the same bits by
// construction. CMake's ORNAMENT_SOFT_EXTENDED chooses; its
// ORNAMENT_CHECK_EXTENDED takes both at once and compares them.
#if ORNAMENT_SOFT_EXTENDED
#if ORNAMENT_CHECK_EXTENDED
using Extended = CheckedExtended;
#else
using Extended = SoftExtended;
#endif

// The nearest integer, ties to even (the rounding of the default mode), as
// the x87 stores a 64-bit integer: the smallest one for a NaN, an infinity
// or a value out of range.
inline std::int64_t toInteger(Extended value) {
  return value.nearestInteger();
}
inline bool isNegative(Extended value) {
  return value.isNegative();
}
inline std::uint64_t hashBits(Extended value) {
  return value.hashBits();
}
#else
using Extended = long double;
static_assert(sizeof(long double) >= 10 && __LDBL_MANT_DIG__ == 64,
              "the native extended type needs the x87's long double; "
              "configure with -DORNAMENT_SOFT_EXTENDED=ON");

inline std::int64_t toInteger(Extended value) {
  // The x87's own store of an integer, in the default rounding mode: what
  // llrintl does, without the call around it, which cost a sixth of a run.
  std::int64_t result;
  asm("fistpll %0" : "=m"(result) : "t"(value) : "st");
  return result;
}
inline bool isNegative(Extended value) {
  return std::signbit(value);
}
inline Extended absolute(Extended value) {
  return std::fabs(value);
}
inline Extended squareRoot(Extended value) {
  return std::sqrt(value);
}
// Through the nearest double: moving the value out of the x87 as a double
// is cheap, and values that share a double only share a hash.
inline std::uint64_t hashBits(Extended value) {
  return std::bit_cast<std::uint64_t>(static_cast<double>(value));
}
#endif

}  // namespace ornament
