#pragma once

#include "x87/SoftExtended.h"

namespace ornament {

// Sine, cosine and arc tangent in the software extended type, correctly
// rounded to nearest: for an argument the table of the library's results
// lacks. Computed in fixed point with about 120 bits, so the one rounding at
// the end is right wherever the exact value is not within about 2^-110 of a
// value halfway between two extended numbers (tested against GNU MPFR).
// Sines and cosines of angles of 16 and more (the drawing's stay below 8)
// are found by halving and doubling back, which costs a bit for each
// halving: within a unit of the last place, away from their zeros.
SoftExtended correctlyRoundedSine(SoftExtended angle);
SoftExtended correctlyRoundedCosine(SoftExtended angle);
SoftExtended correctlyRoundedArcTangent(SoftExtended value);

}  // namespace ornament
