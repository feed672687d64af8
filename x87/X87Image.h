#pragma once

#include <cstdint>
#include <cstring>

#include "x87/SoftExtended.h"

namespace ornament {

// Between the x87's long double and the software type, by the x87's memory
// image (the significand, then the sign and exponent word): for the checks
// and tools that have both, on x86-64.
inline SoftExtended softOf(long double native) {
  std::uint64_t significand;
  std::uint16_t signAndExponent;
  std::memcpy(&significand, &native, 8);
  std::memcpy(&signAndExponent, reinterpret_cast<const char*>(&native) + 8, 2);
  return SoftExtended::fromX87(signAndExponent, significand);
}

inline long double nativeOf(SoftExtended soft) {
  const std::uint64_t significand = soft.x87Significand();
  const std::uint16_t signAndExponent = soft.x87SignAndExponent();
  long double native = 0;
  std::memcpy(&native, &significand, 8);
  std::memcpy(reinterpret_cast<char*>(&native) + 8, &signAndExponent, 2);
  return native;
}

// The same ten bytes: NaNs' payloads and the two zeros told apart.
inline bool sameImage(SoftExtended soft, long double native) {
  const long double softAsNative = nativeOf(soft);
  return std::memcmp(&softAsNative, &native, 10) == 0;
}

}  // namespace ornament
