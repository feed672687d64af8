#pragma once

#include <cstdint>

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
  SoftExtended(int value);             // NOLINT: converts as the FPU loads it
  SoftExtended(float value);           // NOLINT
  SoftExtended(double value);          // NOLINT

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
  friend SoftExtended operator*(SoftExtended a, SoftExtended b);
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

  // a + b, with b's sign taken as bNegative.
  static SoftExtended sum(SoftExtended a, SoftExtended b, bool bNegative);

  enum class Order { Less, Equal, Greater, Unordered };
  static Order compare(SoftExtended a, SoftExtended b);

  std::uint64_t significand_ = 0;
  std::int32_t exponent_ = 0;
  bool negative_ = false;
};

}  // namespace ornament
