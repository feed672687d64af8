#pragma once

#include <cstdint>

#include "x87/Arithmetic.h"

namespace ornament {

// The extended sine, cosine and arc tangent the program's pictures are
// defined by: those of the x86-64 GNU C library (sinl, cosl, atanl), which
// are not all correctly rounded. The native build asks the library. The
// software build looks each argument up in a table of the library's results
// for every argument the drawing takes (x87/TrigTable.generated.inc, written by
// tools/trig_table on x86-64 and checked against the library there by a
// test). An argument missing from it ends a test build with a message
// naming it (ORNAMENT_TRIG_TABLE_STRICT; see AllowComputedTrig); a release
// build computes it
// instead, correctly rounded (x87/TrigFallback.h), which agrees with the
// library in all but a few last bits.
struct SineAndCosine {
  Extended sin, cos;
};
SineAndCosine extendedSineAndCosine(Extended angle);
Extended extendedArcTangent(Extended value);

// While one lives, a test build computes an argument the table lacks
// instead of ending: for tests of drawings other than the program's.
class AllowComputedTrig {
 public:
  AllowComputedTrig();
  ~AllowComputedTrig();
  AllowComputedTrig(const AllowComputedTrig&) = delete;
  AllowComputedTrig& operator=(const AllowComputedTrig&) = delete;
};

// For the table's writer: called with every argument of the functions
// above, before its result is computed.
enum class TrigFunction { SineAndCosine, ArcTangent };
using TrigArgumentLog = void (*)(TrigFunction function, Extended argument);
void setTrigArgumentLog(TrigArgumentLog log);

// One row of the table: an argument and the library's results, each as the
// x87's sign-and-exponent word and significand.
struct X87Bits {
  std::uint16_t signAndExponent;
  std::uint64_t significand;
};
struct TrigTableRow {
  X87Bits argument, first, second;  // sine and cosine, or arc tangent and 0
};

}  // namespace ornament
