/*
 * Does the x87's arithmetic with integers. Constructors and fromX87 unpack a value into sign,
 * unbiased exponent and a 64-bit significand whose top bit is set; the operators work on 128-bit
 * intermediates and pass the high part as the significand, and what lies beyond it, to rounded.
 * NaNs, infinities and zeros are dealt with first in each operation, because the finite paths rely
 * on that top bit being set. The conversions to single and integer do their own rounding, since
 * they keep fewer bits.
 */
#include "display/SoftExtended.h"

#include <bit>
#include <climits>

namespace ornament {

namespace {
using Wide = unsigned __int128;

// (The builtin: the web build's libc++ has no std::bit_cast yet.)
template <typename To, typename From>
constexpr To bitsAs(From value) {
  return __builtin_bit_cast(To, value);
}

constexpr Wide wide(std::uint64_t high, std::uint64_t low) {
  return (Wide{high} << 64) | low;
}
constexpr std::uint64_t highHalf(Wide value) {
  return static_cast<std::uint64_t>(value >> 64);
}
constexpr std::uint64_t lowHalf(Wide value) {
  return static_cast<std::uint64_t>(value);
}

// value >> shift, with every bit shifted out folded into the lowest bit, so
// that a rounding after it still sees whether anything was lost.
Wide shiftRightSticky(Wide value, int shift) {
  // Zero returns early because the sticky part would otherwise shift by 128, which is undefined
  // for this type.
  if (shift <= 0) return value;
  if (shift >= 128) return value != 0;
  // For example, 0b1011 shifted by 2 gives 0b10, and the lost 0b11 turns it into 0b11.
  return (value >> shift) | Wide{(value << (128 - shift)) != 0};
}
}  // namespace

// Moves the fraction up so that the implicit leading bit lands on bit 63: by 40 for a single, by
// 11 for a double. So 1.5f (field 127, fraction 0x400000) becomes exponent 0, significand
// 0xC000000000000000.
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
    // A subnormal has the scale of field 1 but no implicit bit, so each place shifted beyond the
    // usual move lowers the exponent. The smallest single, fraction 1, shifts by 63 and gets 1 -
    // 127 - (63 - 40) = -149.
    return {negative, 1 - bias - (shift - (63 - fractionBits)), fraction << shift};
  }
  return {negative, exponentField - bias, kLeadingBit | (fraction << (63 - fractionBits))};
}

SoftExtended::SoftExtended(float value) {
  const auto bits = bitsAs<std::uint32_t>(value);
  *this = fromBinary(bits >> 31, (bits >> 23) & 0xFF, bits & 0x7FFFFF, 23, 127);
}

SoftExtended::SoftExtended(double value) {
  const auto bits = bitsAs<std::uint64_t>(value);
  *this = fromBinary(bits >> 63, (bits >> 52) & 0x7FF, bits & 0xFFFFFFFFFFFFFull, 52, 1023);
}

SoftExtended::SoftExtended(int value) {
  if (value == 0) return;
  negative_ = value < 0;
  // Negated as unsigned, so the smallest int, which has no positive counterpart, still gives its
  // magnitude 2^31.
  const std::uint64_t magnitude =
      negative_ ? std::uint64_t{0} - static_cast<std::uint64_t>(value) : std::uint64_t(value);
  // For 5 the shift is 61, which gives significand 0xA000000000000000 and exponent 2.
  const int shift = std::countl_zero(magnitude);
  significand_ = magnitude << shift;
  exponent_ = 63 - shift;
}

SoftExtended SoftExtended::fromX87(std::uint16_t signAndExponent, std::uint64_t significand) {
  const bool negative = signAndExponent >> 15;
  const int field = signAndExponent & 0x7FFF;
  // Forcing the leading bit leaves just two kinds of special value, infinity with that bit alone
  // and NaN with more, which isInfinite and isNan rely on.
  if (field == 0x7FFF) return {negative, kSpecialExponent, significand | kLeadingBit};
  if (significand == 0) return {negative, 0, 0};
  // Denormals (and the x87's unnormals) normalised.
  const int shift = std::countl_zero(significand);
  return {negative, (field == 0 ? 1 : field) - kBias - shift, significand << shift};
}

std::uint16_t SoftExtended::x87SignAndExponent() const {
  // The word has room for exponents -16382 to 16383 of a nonzero finite value; the exponent is not
  // checked here.
  const int field = isSpecial() ? 0x7FFF : isZero() ? 0 : exponent_ + kBias;
  return static_cast<std::uint16_t>((negative_ ? 0x8000 : 0) | field);
}

std::uint64_t SoftExtended::x87Significand() const {
  return significand_;
}

std::uint64_t SoftExtended::hashBits() const {
  return significand_ ^ (std::uint64_t{x87SignAndExponent()} << 48);
}

SoftExtended SoftExtended::rounded(bool negative, std::int32_t exponent, std::uint64_t significand,
                                   std::uint64_t below) {
  const std::uint64_t half = kLeadingBit;
  // below counts in units of 2^-64 of the last place, so the leading bit alone is exactly half; a
  // tie goes up only from an odd significand.
  if (below > half || (below == half && (significand & 1))) {
    // A significand of all ones wraps to zero when rounded up: the true value is 2^64, stored as
    // the leading bit with the exponent one higher.
    if (++significand == 0) {
      significand = kLeadingBit;
      ++exponent;
    }
  }
  return {negative, exponent, significand};
}

// The x87 gives back the NaN operand, quiet; of two, the one with the
// larger significand (the first of two equal ones).
SoftExtended SoftExtended::quietNanOf(SoftExtended a, SoftExtended b) {
  // At least one operand must be a NaN. The quiet bit is set on both sides of the comparison, so a
  // signalling NaN is ranked by its quiet form.
  SoftExtended nan = !a.isNan()                                                    ? b
                     : !b.isNan()                                                  ? a
                     : (b.significand_ | kQuietBit) > (a.significand_ | kQuietBit) ? b
                                                                                   : a;
  nan.significand_ |= kQuietBit;
  return nan;
}

SoftExtended SoftExtended::sum(SoftExtended a, SoftExtended b, bool bNegative) {
  if (a.isNan() || b.isNan()) return quietNanOf(a, b);  // its sign unchanged
  // Set only after the NaN test, so that a subtraction does not flip the sign of a NaN operand.
  b.negative_ = bNegative;
  if (a.isSpecial() || b.isSpecial()) {
    if (a.isInfinite() && b.isInfinite()) return a.negative_ == b.negative_ ? a : indefinite();
    return a.isInfinite() ? a : b;
  }
  if (b.isZero()) return a.isZero() ? SoftExtended{a.negative_ && b.negative_, 0, 0} : a;
  if (a.isZero()) return b;
  // a the larger in magnitude.
  if (a.exponent_ < b.exponent_ ||
      (a.exponent_ == b.exponent_ && a.significand_ < b.significand_)) {
    const SoftExtended larger = b;
    b = a;
    a = larger;
  }
  // Taken in 64 bits, since the difference of two 32-bit exponents may not fit in 32; beyond 128
  // the smaller operand is just a sticky bit, so the cap changes nothing.
  const std::int64_t distance = std::int64_t{a.exponent_} - b.exponent_;
  const Wide larger = wide(a.significand_, 0);
  const Wide smaller =
      shiftRightSticky(wide(b.significand_, 0), int(distance > 128 ? 128 : distance));
  std::int32_t exponent = a.exponent_;
  Wide result;
  if (a.negative_ == b.negative_) {
    result = larger + smaller;
    // An unsigned sum below one of its operands has wrapped. 1.5 + 1.5 leaves 0x80... in the high
    // half; shifted right with the carry put back it is 0xC0..., exponent 1, which is 3.
    if (result < larger) {  // carried out of the 128 bits
      result = shiftRightSticky(result, 1) | (Wide{1} << 127);
      ++exponent;
    }
  } else {
    result = larger - smaller;
    if (result == 0) return {};  // x - x is +0 when rounding to nearest
    // Cancellation can clear leading bits, even the whole high half, so the result is normalised
    // again: 1.5 - 1 leaves 0x40..., which shifts by 1 to exponent -1, or 0.5.
    const int shift = std::countl_zero(highHalf(result)) +
                      (highHalf(result) == 0 ? std::countl_zero(lowHalf(result)) : 0);
    result <<= shift;
    exponent -= shift;
  }
  return rounded(a.negative_, exponent, highHalf(result), lowHalf(result));
}

SoftExtended operator*(SoftExtended a, SoftExtended b) {
  const bool negative = a.negative_ != b.negative_;
  if (a.isSpecial() || b.isSpecial()) {
    if (a.isNan() || b.isNan()) return SoftExtended::quietNanOf(a, b);
    if (a.isZero() || b.isZero()) return SoftExtended::indefinite();  // 0 * infinity
    return SoftExtended::infinity(negative);
  }
  if (a.isZero() || b.isZero()) return {negative, 0, 0};
  // Both factors are in [2^63, 2^64), so the exact product has its top bit at 127 or 126, and one
  // shift at most normalises it.
  Wide product = Wide{a.significand_} * b.significand_;
  std::int32_t exponent = a.exponent_ + b.exponent_;
  if (highHalf(product) >> 63)
    ++exponent;
  else
    product <<= 1;
  return SoftExtended::rounded(negative, exponent, highHalf(product), lowHalf(product));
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
  const Wide dividend = wide(a.significand_, 0);
  // The ratio of the significands lies between 1/2 and 2, so the quotient has 64 or 65 bits. For
  // 1/3 it is 0xAAAAAAAAAAAAAAAA with exponent -2; the remainder puts it above half, and it rounds
  // up to end in B.
  Wide quotient = dividend / b.significand_;
  Wide remainder = dividend % b.significand_;
  std::uint64_t below;
  if (highHalf(quotient) != 0) {  // 65 bits: the last one is the round bit
    below = (lowHalf(quotient) & 1 ? SoftExtended::kLeadingBit : 0) | (remainder != 0);
    quotient >>= 1;
  } else {  // 64 bits: one more quotient bit for the rounding
    --exponent;
    remainder <<= 1;
    const bool roundBit = remainder >= b.significand_;
    if (roundBit) remainder -= b.significand_;
    below = (roundBit ? SoftExtended::kLeadingBit : 0) | (remainder != 0);
  }
  return SoftExtended::rounded(negative, exponent, lowHalf(quotient), below);
}

SoftExtended squareRoot(SoftExtended a) {
  if (a.isNan()) return SoftExtended::quietNanOf(a, a);
  if (a.isZero()) return a;  // sqrt(-0) is -0
  if (a.negative_) return SoftExtended::indefinite();
  if (a.isInfinite()) return a;
  // radicand * 2^(2 * half) is the value, the radicand in [2^126, 2^128).
  const bool odd = a.exponent_ & 1;
  // An odd exponent leaves the radicand a bit higher, which makes the division by 2 below exact.
  // For 4 the radicand is 2^126 and half is -62; the root 2^63 then gets exponent 1, which is 2.
  const Wide radicand = wide(a.significand_, 0) >> (odd ? 0 : 1);
  const std::int32_t half = (a.exponent_ - (odd ? 127 : 126)) / 2;
  // The integer square root, a bit at a time.
  Wide root = 0, rest = radicand;
  // rest is what remains of the radicand, and root + bit is what setting this result bit would
  // take from it. At the end root squared plus rest equals the radicand.
  for (Wide bit = Wide{1} << 126; bit != 0; bit >>= 2) {
    if (rest >= root + bit) {
      rest -= root + bit;
      root = (root >> 1) + bit;
    } else {
      root >>= 1;
    }
  }
  // Never a tie: (root + 1/2)^2 is no integer. Above it when rest > root.
  return SoftExtended::rounded(false, half + 63, lowHalf(root),
                               rest > root ? SoftExtended::kLeadingBit + 1 : 0);
}

SoftExtended::Order SoftExtended::compare(SoftExtended a, SoftExtended b) {
  // Unordered makes all five comparison operators false, == included.
  if (a.isNan() || b.isNan()) return Order::Unordered;
  if (a.isZero() && b.isZero()) return Order::Equal;
  if (a.negative_ != b.negative_) return a.negative_ ? Order::Less : Order::Greater;
  // Zero below every magnitude, infinity above.
  const auto magnitude = [](SoftExtended x) {
    return x.isZero()
               ? Wide{0}
               : wide(std::uint64_t(std::int64_t{x.exponent_} - INT32_MIN + 1), x.significand_);
  };
  const Wide ma = magnitude(a), mb = magnitude(b);
  if (ma == mb) return Order::Equal;
  // Both signs are equal here, and for negatives the larger magnitude is the lesser value: -3 <
  // -2.
  return (ma < mb) != a.negative_ ? Order::Less : Order::Greater;
}

SoftExtended::operator float() const {
  const std::uint32_t sign = negative_ ? 0x80000000u : 0;
  if (isSpecial())
    return bitsAs<float>(
        sign | (isInfinite() ? 0x7F800000u
                             : 0x7FC00000u | std::uint32_t((significand_ & ~kLeadingBit) >> 40)));
  if (isZero()) return bitsAs<float>(sign);
  // Keep 24 bits, fewer below the smallest normal exponent.
  const std::int64_t shift = 40 + (exponent_ < -126 ? std::int64_t{-126} - exponent_ : 0);
  // A shift of exactly 64 must still go on: just above 2^-150 the value rounds up to the smallest
  // subnormal, while 2^-150 itself ties to zero.
  if (shift > 64) return bitsAs<float>(sign);  // under half the smallest subnormal
  const Wide value = wide(significand_, 0) >> shift;
  std::uint64_t kept = highHalf(value);
  const std::uint64_t below = lowHalf(value);
  if (below > kLeadingBit || (below == kLeadingBit && (kept & 1))) ++kept;
  // A carry into bit 24 moves the exponent up, as the encoding adds it.
  const std::int64_t field = exponent_ < -126 ? 0 : std::int64_t{exponent_} + 127;
  const std::uint64_t bits = (std::uint64_t(field) << 23) + (field == 0 ? kept : kept - (1u << 23));
  // Also catches a carry out of the largest finite single, which lands exactly on infinity's
  // encoding.
  if (bits >= 0x7F800000u) return bitsAs<float>(sign | 0x7F800000u);
  return bitsAs<float>(sign | std::uint32_t(bits));
}

std::int64_t SoftExtended::nearestInteger() const {
  // From exponent 63 on only -2^63 would fit, and its value is the very one returned.
  if (isSpecial() || exponent_ >= 63) return INT64_MIN;
  // Exponent -1 has to be rounded: 0.5 ties to 0, but 0.75 gives 1.
  if (isZero() || exponent_ < -1) return 0;
  const int shift = 63 - exponent_;  // 1 to 64
  const Wide value = wide(significand_, 0) >> shift;
  std::uint64_t whole = highHalf(value);
  const std::uint64_t below = lowHalf(value);
  if (below > kLeadingBit || (below == kLeadingBit && (whole & 1))) ++whole;
  // Rounding can carry a value just under 2^63 up to 2^63, which is out of range.
  if (whole > std::uint64_t{INT64_MAX}) return INT64_MIN;
  return negative_ ? -std::int64_t(whole) : std::int64_t(whole);
}

}  // namespace ornament
