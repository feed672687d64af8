#include "x87/SoftExtended.h"

#include <bit>
#include <climits>

namespace ornament {

namespace {
using namespace soft_extended_detail;
}  // namespace

SoftExtended SoftExtended::fromBinary(bool negative, int exponentField, std::uint64_t fraction,
                                      int fractionBits, int bias) {
  const int maxField = 2 * bias + 1;
  if (exponentField == maxField) {
    if (fraction == 0) return infinity(negative);
    // A NaN keeps its payload in the top bits and becomes quiet.
    return {negative, kSpecialExponent,
            kLeadingBit | kQuietBit | (fraction << (63 - fractionBits))};
  }
  if (exponentField == 0) {
    if (fraction == 0) return {negative, 0, 0};
    // Subnormal: normal once it is in this format.
    const int shift = std::countl_zero(fraction);
    return {negative, 1 - bias - (shift - (63 - fractionBits)), fraction << shift};
  }
  return {negative, exponentField - bias, kLeadingBit | (fraction << (63 - fractionBits))};
}

SoftExtended SoftExtended::fromX87(std::uint16_t signAndExponent, std::uint64_t significand) {
  const bool negative = signAndExponent >> 15;
  const int field = signAndExponent & 0x7FFF;
  if (field == 0x7FFF) return {negative, kSpecialExponent, significand | kLeadingBit};
  if (significand == 0) return {negative, 0, 0};
  // Denormals (and the x87's unnormals) normalised.
  const int shift = std::countl_zero(significand);
  return {negative, (field == 0 ? 1 : field) - kBias - shift, significand << shift};
}

std::uint16_t SoftExtended::x87SignAndExponent() const {
  const int field = isSpecial() ? 0x7FFF : isZero() ? 0 : exponent_ + kBias;
  return static_cast<std::uint16_t>((negative_ ? 0x8000 : 0) | field);
}

std::uint64_t SoftExtended::x87Significand() const {
  return significand_;
}

std::uint64_t SoftExtended::hashBits() const {
  return significand_ ^ (std::uint64_t{x87SignAndExponent()} << 48);
}

// The x87 gives back the NaN operand, quiet; of two, the one with the
// larger significand (the first of two equal ones).
SoftExtended SoftExtended::quietNanOf(SoftExtended a, SoftExtended b) {
  SoftExtended nan = !a.isNan()                                                    ? b
                     : !b.isNan()                                                  ? a
                     : (b.significand_ | kQuietBit) > (a.significand_ | kQuietBit) ? b
                                                                                   : a;
  nan.significand_ |= kQuietBit;
  return nan;
}

SoftExtended SoftExtended::sumOfUnusual(SoftExtended a, SoftExtended b, bool bNegative) {
  if (a.isNan() || b.isNan()) return quietNanOf(a, b);  // its sign unchanged
  b.negative_ = bNegative;
  if (a.isInfinite() && b.isInfinite()) return a.negative_ == b.negative_ ? a : indefinite();
  if (a.isInfinite()) return a;
  if (b.isInfinite()) return b;
  if (b.isZero()) return a.isZero() ? SoftExtended{a.negative_ && b.negative_, 0, 0} : a;
  return b;  // a is zero
}

float SoftExtended::unusualSingle() const {
  const std::uint32_t sign = negative_ ? 0x80000000u : 0;
  if (isSpecial()) {
    const std::uint32_t payload = std::uint32_t((significand_ & ~kLeadingBit) >> 40);
    return bitsAs<float>(sign | (isInfinite() ? 0x7F800000u : 0x7FC00000u | payload));
  }
  if (isZero() || exponent_ < -150) return bitsAs<float>(sign);  // under half the least
  if (exponent_ > 127) return bitsAs<float>(sign | 0x7F800000u);
  // A subnormal: fewer bits kept, the more the further below; a carry into
  // bit 23 makes it the smallest normal, as the encoding adds it.
  const int shift = 40 + (-126 - exponent_);  // 41 to 64
  std::uint64_t kept = shift == 64 ? 0 : significand_ >> shift;
  const std::uint64_t below = significand_ << (64 - shift);
  if (below > kLeadingBit || (below == kLeadingBit && (kept & 1))) ++kept;
  return bitsAs<float>(sign | std::uint32_t(kept));
}

SoftExtended operator/(SoftExtended a, SoftExtended b) {
  const bool negative = a.negative_ != b.negative_;
  if (a.isSpecial() || b.isSpecial()) {
    if (a.isNan() || b.isNan()) return SoftExtended::quietNanOf(a, b);
    if (a.isInfinite() && b.isInfinite()) return SoftExtended::indefinite();
    return a.isInfinite() ? SoftExtended::infinity(negative) : SoftExtended{negative, 0, 0};
  }
  if (b.isZero()) return a.isZero() ? SoftExtended::indefinite() : SoftExtended::infinity(negative);
  if (a.isZero()) return {negative, 0, 0};
  std::int32_t exponent = a.exponent_ - b.exponent_;
  // Both significands have their top bit set: the quotient of a's, 64 bits
  // up, by b's has 65 bits or 64.
  std::uint64_t quotient, below;
  if (a.significand_ >= b.significand_) {  // 65 bits: the last one is the round bit
    const NarrowQuotient rest = divideNarrow(a.significand_ - b.significand_, 0, b.significand_);
    below = (rest.quotient & 1 ? SoftExtended::kLeadingBit : 0) | (rest.remainder != 0);
    quotient = SoftExtended::kLeadingBit | (rest.quotient >> 1);
  } else {  // 64 bits: one more quotient bit for the rounding
    --exponent;
    const NarrowQuotient whole = divideNarrow(a.significand_, 0, b.significand_);
    quotient = whole.quotient;
    // The round bit is whether twice the remainder reaches the divisor.
    const std::uint64_t toDivisor = b.significand_ - whole.remainder;
    const bool roundBit = whole.remainder >= toDivisor;
    below = (roundBit ? SoftExtended::kLeadingBit : 0) |
            (roundBit ? whole.remainder != toDivisor : whole.remainder != 0);
  }
  return SoftExtended::rounded(negative, exponent, quotient, below);
}

SoftExtended squareRoot(SoftExtended a) {
  if (a.isNan()) return SoftExtended::quietNanOf(a, a);
  if (a.isZero()) return a;  // sqrt(-0) is -0
  if (a.negative_) return SoftExtended::indefinite();
  if (a.isInfinite()) return a;
  // radicand * 2^(2 * half) is the value, the radicand in [2^126, 2^128).
  const bool odd = a.exponent_ & 1;
  const Unsigned128 radicand = Unsigned128{a.significand_, 0} >> (odd ? 0 : 1);
  const std::int32_t half = (a.exponent_ - (odd ? 127 : 126)) / 2;
  // The integer square root, a bit at a time.
  Unsigned128 root = 0, rest = radicand;
  for (Unsigned128 bit = Unsigned128{1} << 126; bit; bit >>= 2) {
    if (rest >= root + bit) {
      rest -= root + bit;
      root = (root >> 1) + bit;
    } else {
      root >>= 1;
    }
  }
  // Never a tie: (root + 1/2)^2 is no integer. Above it when rest > root.
  return SoftExtended::rounded(false, half + 63, root.low(),
                               rest > root ? SoftExtended::kLeadingBit + 1 : 0);
}

}  // namespace ornament
