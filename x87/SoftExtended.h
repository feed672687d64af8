#pragma once

#include <bit>
#include <cstdint>

#include "base/Unsigned128.h"

namespace ornament {

// The x87's extended format in software: a 64-bit significand with its
// leading bit explicit, rounded to nearest, ties to even, after every
// operation, as the x87 rounds in its default control word. Only what the
// drawing asks for is here: +, -, *, /, square root, comparisons, and the
// conversions from int, single and double and to single and integer. Each
// result is the x87's, bit for bit, for every operand the program can meet.
//
// The exponent is kept as a plain int, so no result overflows or underflows
// this format: the program stores every result in a single before the next
// statement, far inside the x87's range, where the x87 does not round for
// range either. Stores to single round for the single's range, subnormals
// included, as the x87's stores do.
class SoftExtended {
 public:
  constexpr SoftExtended() = default;  // +0
  SoftExtended(int value) {            // NOLINT: converts as the FPU loads it
    if (value == 0) return;
    negative_ = value < 0;
    const std::uint64_t magnitude =
        negative_ ? std::uint64_t{0} - static_cast<std::uint64_t>(value) : std::uint64_t(value);
    const int shift = std::countl_zero(magnitude);
    significand_ = magnitude << shift;
    exponent_ = 63 - shift;
  }
  // A normal single or double is loaded here; the rest out of line.
  SoftExtended(float value) {  // NOLINT
    const auto bits = __builtin_bit_cast(std::uint32_t, value);
    const std::uint32_t field = (bits >> 23) & 0xFF;
    if (field - 1 < 0xFE) {
      significand_ = (std::uint64_t{bits} << 40) | kLeadingBit;
      exponent_ = std::int32_t(field) - 127;
      negative_ = bits >> 31;
    } else {
      *this = fromBinary(bits >> 31, int(field), bits & 0x7FFFFF, 23, 127);
    }
  }
  SoftExtended(double value) {  // NOLINT
    const auto bits = __builtin_bit_cast(std::uint64_t, value);
    const std::uint64_t field = (bits >> 52) & 0x7FF;
    if (field - 1 < 0x7FE) {
      significand_ = (bits << 11) | kLeadingBit;
      exponent_ = std::int32_t(field) - 1023;
      negative_ = bits >> 63;
    } else {
      *this = fromBinary(bits >> 63, int(field), bits & 0xFFFFFFFFFFFFFull, 52, 1023);
    }
  }

  // The value of an x87 register image: the sign and biased exponent word
  // and the significand, as in memory.
  static SoftExtended fromX87(std::uint16_t signAndExponent, std::uint64_t significand);
  std::uint16_t x87SignAndExponent() const;
  std::uint64_t x87Significand() const;

  explicit operator float() const;
  // The nearest integer, ties to even; the x87's integer indefinite, the
  // smallest 64-bit integer, for a NaN, an infinity or a value out of range.
  std::int64_t nearestInteger() const;

  // The power of two at or below the magnitude, for a finite nonzero value.
  std::int32_t binaryExponent() const { return exponent_; }
  // Rounds (significand + below * 2^-64) * 2^(exponent - 63) to nearest,
  // ties to even: below holds the bits beyond the 64 kept, the leading bit
  // of significand set.
  static SoftExtended rounded(bool negative, std::int32_t exponent, std::uint64_t significand,
                              std::uint64_t below);
  static SoftExtended infinity(bool negative) { return {negative, kSpecialExponent, kLeadingBit}; }
  // The x87's default NaN, the "real indefinite" of an invalid operation.
  static SoftExtended indefinite() { return {true, kSpecialExponent, kLeadingBit | kQuietBit}; }

  bool isNan() const { return exponent_ == kSpecialExponent && significand_ != kLeadingBit; }
  bool isNegative() const { return negative_; }
  bool isZero() const { return significand_ == 0; }
  bool isSpecial() const { return exponent_ == kSpecialExponent; }
  bool isInfinite() const { return exponent_ == kSpecialExponent && significand_ == kLeadingBit; }
  // Different for different values (the two zeros apart); for hashing.
  std::uint64_t hashBits() const;

  friend SoftExtended operator+(SoftExtended a, SoftExtended b) { return sum(a, b, b.negative_); }
  friend SoftExtended operator-(SoftExtended a, SoftExtended b) { return sum(a, b, !b.negative_); }
  friend inline SoftExtended operator*(SoftExtended a, SoftExtended b);
  friend SoftExtended operator/(SoftExtended a, SoftExtended b);
  friend SoftExtended operator-(SoftExtended a) {
    a.negative_ = !a.negative_;
    return a;
  }
  friend SoftExtended squareRoot(SoftExtended a);
  friend SoftExtended absolute(SoftExtended a) {
    a.negative_ = false;
    return a;
  }

  friend bool operator==(SoftExtended a, SoftExtended b) { return compare(a, b) == Order::Equal; }
  friend bool operator<(SoftExtended a, SoftExtended b) { return compare(a, b) == Order::Less; }
  friend bool operator>(SoftExtended a, SoftExtended b) { return compare(a, b) == Order::Greater; }
  friend bool operator<=(SoftExtended a, SoftExtended b) {
    const Order order = compare(a, b);
    return order == Order::Less || order == Order::Equal;
  }
  friend bool operator>=(SoftExtended a, SoftExtended b) {
    const Order order = compare(a, b);
    return order == Order::Greater || order == Order::Equal;
  }

 private:
  // The value is significand_ * 2^(exponent_ - 63), the significand's
  // leading bit set; a zero has a zero significand; infinities and NaNs have
  // the special exponent, an infinity with the leading bit alone.
  static constexpr std::uint64_t kLeadingBit = std::uint64_t{1} << 63;
  static constexpr std::uint64_t kQuietBit = std::uint64_t{1} << 62;
  static constexpr std::int32_t kSpecialExponent = INT32_MAX;
  static constexpr std::int32_t kBias = 16383;

  SoftExtended(bool negative, std::int32_t exponent, std::uint64_t significand)
      : significand_(significand), exponent_(exponent), negative_(negative) {}
  static SoftExtended quietNanOf(SoftExtended a, SoftExtended b);
  static SoftExtended fromBinary(bool negative, int exponentField, std::uint64_t fraction,
                                 int fractionBits, int bias);

  // a + b, with b's sign taken as bNegative; of zeros, infinities and NaNs
  // out of line.
  static SoftExtended sum(SoftExtended a, SoftExtended b, bool bNegative);
  static SoftExtended sumOfUnusual(SoftExtended a, SoftExtended b, bool bNegative);
  // The single of a value out of its normal range, a zero, an infinity or a NaN.
  float unusualSingle() const;

  enum class Order { Less, Equal, Greater, Unordered };
  static Order compare(SoftExtended a, SoftExtended b);

  std::uint64_t significand_ = 0;
  std::int32_t exponent_ = 0;
  bool negative_ = false;
};

// The operations the drawing takes millions of times, inline.
namespace soft_extended_detail {
// (The builtin: the web build's libc++ has no std::bit_cast yet.)
template <typename To, typename From>
constexpr To bitsAs(From value) {
  return __builtin_bit_cast(To, value);
}
}  // namespace soft_extended_detail

inline SoftExtended SoftExtended::rounded(bool negative, std::int32_t exponent,
                                          std::uint64_t significand, std::uint64_t below) {
  // Up when above half, or at half with an odd significand.
  significand += (below > kLeadingBit) | ((below == kLeadingBit) & significand);
  if (significand == 0) {  // carried out: 2^64
    significand = kLeadingBit;
    ++exponent;
  }
  return {negative, exponent, significand};
}

inline SoftExtended SoftExtended::sum(SoftExtended a, SoftExtended b, bool bNegative) {
  if ((a.exponent_ == kSpecialExponent) | (b.exponent_ == kSpecialExponent) |
      (a.significand_ == 0) | (b.significand_ == 0))
    return sumOfUnusual(a, b, bNegative);
  b.negative_ = bNegative;
  // a the larger in magnitude.
  if (a.exponent_ < b.exponent_ ||
      (a.exponent_ == b.exponent_ && a.significand_ < b.significand_)) {
    const SoftExtended larger = b;
    b = a;
    a = larger;
  }
  // b aligned to a, in two words: the high one beside a's significand, the
  // low one below it, anything further folded into its lowest bit.
  const std::uint64_t distance = std::uint64_t(std::int64_t{a.exponent_} - b.exponent_);
  std::uint64_t high, low;
  if (distance < 64) {
    high = b.significand_ >> distance;
    low = distance ? b.significand_ << (64 - distance) : 0;
  } else {
    high = 0;
    low = distance == 64   ? b.significand_
          : distance < 128 ? (b.significand_ >> (distance - 64)) |
                                 std::uint64_t{(b.significand_ << (128 - distance)) != 0}
                           : 1;
  }
  std::int32_t exponent = a.exponent_;
  if (a.negative_ == b.negative_) {
    std::uint64_t total = a.significand_ + high;
    if (total < high) {  // carried: one bit down, the lost one kept in the sticky bit
      low = (low >> 1) | (low & 1) | (total << 63);
      total = (total >> 1) | kLeadingBit;
      ++exponent;
    }
    return rounded(a.negative_, exponent, total, low);
  }
  std::uint64_t differenceLow = 0 - low;
  std::uint64_t difference = a.significand_ - high - (low != 0);
  if (difference == 0) {
    if (differenceLow == 0) return {};  // x - x is +0 when rounding to nearest
    difference = differenceLow;
    differenceLow = 0;
    exponent -= 64;
  }
  if (const int shift = std::countl_zero(difference)) {
    difference = (difference << shift) | (differenceLow >> (64 - shift));
    differenceLow <<= shift;
    exponent -= shift;
  }
  return rounded(a.negative_, exponent, difference, differenceLow);
}

inline SoftExtended operator*(SoftExtended a, SoftExtended b) {
  const bool negative = a.negative_ != b.negative_;
  if (a.isSpecial() || b.isSpecial()) {
    if (a.isNan() || b.isNan()) return SoftExtended::quietNanOf(a, b);
    if (a.isZero() || b.isZero()) return SoftExtended::indefinite();  // 0 * infinity
    return SoftExtended::infinity(negative);
  }
  if (a.isZero() || b.isZero()) return {negative, 0, 0};
  Unsigned128 product = fullProduct(a.significand_, b.significand_);
  // In [2^126, 2^128): one bit up when below 2^127.
  const int top = int(product.high() >> 63);
  product <<= 1 - top;
  const std::int32_t exponent = a.exponent_ + b.exponent_ + top;
  return SoftExtended::rounded(negative, exponent, product.high(), product.low());
}

inline SoftExtended::Order SoftExtended::compare(SoftExtended a, SoftExtended b) {
  if (a.isNan() || b.isNan()) return Order::Unordered;
  if (a.isZero() && b.isZero()) return Order::Equal;
  if (a.negative_ != b.negative_) return a.negative_ ? Order::Less : Order::Greater;
  // Zero below every magnitude, infinity above.
  const auto magnitude = [](SoftExtended x) {
    return x.isZero() ? Unsigned128{0}
                      : Unsigned128{std::uint64_t(std::int64_t{x.exponent_} - INT32_MIN + 1),
                                    x.significand_};
  };
  const Unsigned128 ma = magnitude(a), mb = magnitude(b);
  if (ma == mb) return Order::Equal;
  return (ma < mb) != a.negative_ ? Order::Less : Order::Greater;
}

inline SoftExtended::operator float() const {
  using namespace soft_extended_detail;
  if (exponent_ < -126 || exponent_ > 127 || significand_ == 0) return unusualSingle();
  // 24 bits kept, rounded; a carry into bit 24 moves the exponent up, as the
  // encoding adds it, to infinity at the top.
  const std::uint64_t kept = significand_ >> 40, below = significand_ << 24;
  const std::uint32_t bits = std::uint32_t(((exponent_ + 127) << 23) + (kept - (1u << 23))) +
                             ((below > kLeadingBit) | ((below == kLeadingBit) & kept));
  return bitsAs<float>((negative_ ? 0x80000000u : 0) | bits);
}

inline std::int64_t SoftExtended::nearestInteger() const {
  if (isSpecial() || exponent_ >= 63) return INT64_MIN;
  if (isZero() || exponent_ < -1) return 0;
  const int shift = 63 - exponent_;  // 1 to 64
  const Unsigned128 value = Unsigned128{significand_, 0} >> shift;
  std::uint64_t whole = value.high();
  const std::uint64_t below = value.low();
  if (below > kLeadingBit || (below == kLeadingBit && (whole & 1))) ++whole;
  if (whole > std::uint64_t{INT64_MAX}) return INT64_MIN;
  return negative_ ? -std::int64_t(whole) : std::int64_t(whole);
}

}  // namespace ornament
