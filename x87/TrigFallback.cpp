#include "x87/TrigFallback.h"

#include <cstdint>

#include "base/Unsigned128.h"

namespace ornament {

namespace {
using Wide = Unsigned128;
// Signed values in two's complement, in the same 128 bits.
using SignedWide = Unsigned128;

constexpr Wide wide(std::uint64_t high, std::uint64_t low) {
  return {high, low};
}
constexpr Wide magnitudeOf(SignedWide value) {
  return value.isNegative() ? -value : value;
}

// Fixed point with 126 fraction bits: the series' values, all in [0, 2).
constexpr int kFraction = 126;
constexpr Wide kOne = Wide{1} << kFraction;
// pi/2 in 126 fraction bits, and in 123 with the next 123 in a second word,
// for reducing an angle below 16 with no loss.
constexpr Wide kHalfPi = wide(0x6487ed5110b4611aull, 0x62633145c06e0e68ull);
constexpr Wide kHalfPiHigh = wide(0x0c90fdaa22168c23ull, 0x4c4c6628b80dc1cdull);
constexpr Wide kHalfPiLow = wide(0x00948127044533e6ull, 0x3a0105df531d89cdull);
constexpr int kReducedFraction = 123;

int leadingZeros(Wide value) {
  return countLeadingZeros(value);
}

// a * b in 256 bits, as its upper and lower halves.
struct WideProduct {
  Wide high, low;
};
WideProduct multiply(Wide a, Wide b) {
  const Wide low = fullProduct(a.low(), b.low()), cross1 = fullProduct(a.high(), b.low()),
             cross2 = fullProduct(a.low(), b.high()), high = fullProduct(a.high(), b.high());
  const Wide middle = Wide{low.high()} + cross1.low() + cross2.low();
  return {high + cross1.high() + cross2.high() + middle.high(), wide(middle.low(), low.low())};
}
Wide productHigh(Wide a, Wide b) {
  return multiply(a, b).high;
}
// a * b, both fixed point, a * b < 4.
Wide times(Wide a, Wide b) {
  const WideProduct p = multiply(a, b);
  return (p.high << (128 - kFraction)) | (p.low >> kFraction);
}

// a / b in fixed point, both fixed point, a < 2b.
Wide quotient(Wide a, Wide b) {
  const Division128 first = divide(a, b);
  Wide q = first.quotient, rest = first.remainder;
  for (int bit = 0; bit < kFraction; ++bit) {
    rest <<= 1;
    q <<= 1;
    if (rest >= b) {
      rest -= b;
      q |= 1;
    }
  }
  return q;
}

// value * 2^(scale - 127), rounded once.
SoftExtended fromWide(bool negative, Wide value, int scale) {
  const int shift = leadingZeros(value);
  value <<= shift;
  return SoftExtended::rounded(negative, scale - shift, value.high(), value.low());
}

// sin(r) / r and cos(r) of z = r^2 < 1, by their series, in fixed point.
Wide sineFactor(Wide z) {
  Wide factor = kOne;
  for (std::uint64_t k = 24; k >= 1; --k)
    factor = kOne - times(z, factor) / ((2 * k) * (2 * k + 1));
  return factor;
}
Wide cosine(Wide z) {
  Wide value = kOne;
  for (std::uint64_t k = 24; k >= 1; --k) value = kOne - times(z, value) / ((2 * k - 1) * (2 * k));
  return value;
}

// The angle's magnitude less a whole number of quarter turns: |angle| =
// quarters * pi/2 + reduced * 2^-reducedScale, reduced signed. Below 16, the
// angle is exact at 123 fraction bits and pi/2 is held to 246: the rest is
// shifted up as far as it goes and the second word of pi/2 taken in at that
// scale, so that even where the two nearly cancel it keeps 120 bits.
struct Reduced {
  unsigned quarters;
  SignedWide reduced;
  int reducedScale;
};
Reduced reduce(SoftExtended magnitude) {
  const Wide angle = Wide{magnitude.x87Significand()} << (60 + magnitude.binaryExponent());
  const Wide quarters = (angle + kHalfPiHigh / 2) / kHalfPiHigh;
  const SignedWide rest = angle - quarters * kHalfPiHigh;
  const Wide correction = quarters * kHalfPiLow;  // at 246 fraction bits
  // |rest| <= pi/4: at least 5 leading zeros, 2 kept for the sign and the
  // correction.
  const int finer = leadingZeros(magnitudeOf(rest)) - 2;
  const int shift = finer > kReducedFraction ? kReducedFraction : finer;
  return {unsigned(quarters.low()), (rest << shift) - (correction >> (kReducedFraction - shift)),
          kReducedFraction + shift};
}

enum class Part { Sine, Cosine };

// A result before its rounding: magnitude * 2^(scale - 127).
struct Unrounded {
  bool negative;
  Wide magnitude;
  int scale;
};

// The sine or cosine of |angle| < 16.
Unrounded ofReduced(SoftExtended magnitude, Part part) {
  const Reduced r = reduce(magnitude);
  const bool restNegative = r.reduced.isNegative();
  const Wide rest = magnitudeOf(r.reduced);
  const Wide inFixedPoint = rest >> (r.reducedScale - kFraction);  // the scale is 126 or more
  const Wide z = times(inFixedPoint, inFixedPoint);
  // sin and cos of the angle from those of the rest, by the quarter turns.
  const unsigned turn = (r.quarters + (part == Part::Cosine ? 1 : 0)) % 4;
  const bool sineOfRest = turn % 2 == 0;
  const bool negative = (turn >= 2) != (sineOfRest && restNegative);
  if (!sineOfRest) return {negative, cosine(z), 127 - kFraction};
  const int shift = leadingZeros(rest);
  return {negative, productHigh(rest << shift, sineFactor(z)),
          127 - r.reducedScale - shift + 128 - kFraction};
}

SignedWide inFixedPoint(Unrounded value) {
  const int up = value.scale - 127 + kFraction;
  const Wide magnitude = up >= 0 ? value.magnitude << up : value.magnitude >> -up;
  return value.negative ? -magnitude : magnitude;
}

SignedWide signedTimes(SignedWide a, SignedWide b) {
  const Wide p = times(magnitudeOf(a), magnitudeOf(b));
  return a.isNegative() != b.isNegative() ? -p : p;
}

// Beyond 16 the angle is halved until it is below, and sine and cosine are
// doubled back up: each doubling doubles the error, so the result is good
// to about 2^(e - 120) in absolute terms for an angle of 2^e.
Unrounded ofLarge(SoftExtended magnitude, Part part) {
  const int halvings = magnitude.binaryExponent() - 3;
  const SoftExtended smaller = SoftExtended::fromX87(
      std::uint16_t(magnitude.x87SignAndExponent() - halvings), magnitude.x87Significand());
  SignedWide s = inFixedPoint(ofReduced(smaller, Part::Sine));
  SignedWide c = inFixedPoint(ofReduced(smaller, Part::Cosine));
  for (int i = 0; i < halvings; ++i) {
    const SignedWide doubledSine = signedTimes(s, c) << 1;
    c = signedTimes(c, c) - signedTimes(s, s);
    s = doubledSine;
  }
  const SignedWide result = part == Part::Sine ? s : c;
  return {result.isNegative(), magnitudeOf(result), 127 - kFraction};
}

SoftExtended sineOrCosine(SoftExtended angle, Part part) {
  if (angle.isNan()) return angle + angle;
  if (angle.isInfinite()) return SoftExtended::indefinite();
  // Below 2^-32 the series' second term is under half an ulp.
  if (angle.isZero() || angle.binaryExponent() < -32)
    return part == Part::Sine ? angle : SoftExtended(1);
  const SoftExtended magnitude = absolute(angle);
  const Unrounded value =
      magnitude.binaryExponent() < 4 ? ofReduced(magnitude, part) : ofLarge(magnitude, part);
  if (value.magnitude == 0) return {};
  return fromWide(value.negative != (part == Part::Sine && angle.isNegative()), value.magnitude,
                  value.scale);
}

// atan(v) / v for 0 <= v <= 1, from Euler's series:
// atan(v) = v / (1 + v^2) * sum of (2^n n!)^2 / (2n + 1)! * (v^2 / (1 + v^2))^n.
Wide arcTangentFactor(Wide v) {
  const Wide square = times(v, v), denominator = kOne + square;
  const Wide y = quotient(square, denominator);
  Wide term = kOne, sum = kOne;
  for (std::uint64_t n = 1; term; ++n) {
    term = times(term, y) / (2 * n + 1) * (2 * n);
    sum += term;
  }
  return quotient(sum, denominator);
}
}  // namespace

SoftExtended correctlyRoundedSine(SoftExtended angle) {
  return sineOrCosine(angle, Part::Sine);
}

SoftExtended correctlyRoundedCosine(SoftExtended angle) {
  return sineOrCosine(angle, Part::Cosine);
}

SoftExtended correctlyRoundedArcTangent(SoftExtended value) {
  if (value.isNan()) return value + value;
  if (value.isZero() || (!value.isInfinite() && value.binaryExponent() < -32)) return value;
  const bool negative = value.isNegative();
  const int exponent = value.isInfinite() ? 1 << 30 : value.binaryExponent();
  if (exponent < 0 || (exponent == 0 && value.x87Significand() == std::uint64_t{1} << 63)) {
    // |value| <= 1: value * factor, the value's 64 bits exact.
    const Wide v = (Wide{value.x87Significand()} << 63) >> -exponent;
    const Wide factor = arcTangentFactor(v);
    return fromWide(negative, productHigh(Wide{value.x87Significand()} << 64, factor),
                    exponent + 2);
  }
  // |value| > 1: pi/2 - atan(1 / |value|).
  if (exponent > 64) return fromWide(negative, kHalfPi, 127 - kFraction);
  Wide inverse = 0, rest = 1;  // 2^(189 - exponent) / significand, in fixed point
  for (int bit = 0; bit < 189 - exponent; ++bit) {
    rest <<= 1;
    inverse <<= 1;
    if (rest >= value.x87Significand()) {
      rest -= value.x87Significand();
      inverse |= 1;
    }
  }
  return fromWide(negative, kHalfPi - times(inverse, arcTangentFactor(inverse)), 127 - kFraction);
}

}  // namespace ornament
