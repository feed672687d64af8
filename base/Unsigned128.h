#pragma once

#include <bit>
#include <compare>
#include <cstdint>

namespace ornament {

// A 128-bit unsigned integer in two 64-bit halves, for the wide products,
// quotients and fixed-point values of the extended arithmetic and of the
// recorder's clock. GCC and clang have no 128-bit integer on 32-bit targets
// (and clang's, forced, needs a library routine the link lacks), so the
// program keeps its own: arithmetic modulo 2^128, like the built-in type.
// A signed value is held in two's complement; isNegative reads its sign.
class Unsigned128 {
 public:
  constexpr Unsigned128() = default;
  constexpr Unsigned128(std::uint64_t low) : low_(low) {}  // NOLINT: widens as integers do
  constexpr Unsigned128(std::uint64_t high, std::uint64_t low) : high_(high), low_(low) {}

  constexpr std::uint64_t high() const { return high_; }
  constexpr std::uint64_t low() const { return low_; }
  constexpr bool isNegative() const { return high_ >> 63; }
  explicit constexpr operator bool() const { return (high_ | low_) != 0; }

  friend constexpr bool operator==(Unsigned128, Unsigned128) = default;
  // The halves in order, the high one first: the order of the values.
  friend constexpr std::strong_ordering operator<=>(Unsigned128, Unsigned128) = default;

  friend constexpr Unsigned128 operator+(Unsigned128 a, Unsigned128 b) {
    const std::uint64_t low = a.low_ + b.low_;
    return {a.high_ + b.high_ + (low < a.low_), low};
  }
  friend constexpr Unsigned128 operator-(Unsigned128 a, Unsigned128 b) {
    return {a.high_ - b.high_ - (a.low_ < b.low_), a.low_ - b.low_};
  }
  friend constexpr Unsigned128 operator-(Unsigned128 a) { return Unsigned128{} - a; }
  friend constexpr Unsigned128 operator*(Unsigned128 a, Unsigned128 b);
  friend constexpr Unsigned128 operator/(Unsigned128 a, Unsigned128 b);
  friend constexpr Unsigned128 operator%(Unsigned128 a, Unsigned128 b);

  friend constexpr Unsigned128 operator&(Unsigned128 a, Unsigned128 b) {
    return {a.high_ & b.high_, a.low_ & b.low_};
  }
  friend constexpr Unsigned128 operator|(Unsigned128 a, Unsigned128 b) {
    return {a.high_ | b.high_, a.low_ | b.low_};
  }
  friend constexpr Unsigned128 operator~(Unsigned128 a) { return {~a.high_, ~a.low_}; }
  // Shifts of 0 to 127 places, as for the built-in type.
  friend constexpr Unsigned128 operator<<(Unsigned128 a, int shift) {
    if (shift == 0) return a;
    if (shift >= 64) return {a.low_ << (shift - 64), 0};
    return {(a.high_ << shift) | (a.low_ >> (64 - shift)), a.low_ << shift};
  }
  friend constexpr Unsigned128 operator>>(Unsigned128 a, int shift) {
    if (shift == 0) return a;
    if (shift >= 64) return {0, a.high_ >> (shift - 64)};
    return {a.high_ >> shift, (a.low_ >> shift) | (a.high_ << (64 - shift))};
  }

  constexpr Unsigned128& operator+=(Unsigned128 b) { return *this = *this + b; }
  constexpr Unsigned128& operator-=(Unsigned128 b) { return *this = *this - b; }
  constexpr Unsigned128& operator*=(Unsigned128 b) { return *this = *this * b; }
  constexpr Unsigned128& operator|=(Unsigned128 b) { return *this = *this | b; }
  constexpr Unsigned128& operator<<=(int shift) { return *this = *this << shift; }
  constexpr Unsigned128& operator>>=(int shift) { return *this = *this >> shift; }

 private:
  std::uint64_t high_ = 0, low_ = 0;  // in this order, for the ordering
};

constexpr int countLeadingZeros(Unsigned128 value) {
  return value.high() ? std::countl_zero(value.high()) : 64 + std::countl_zero(value.low());
}

// a * b in full, from four products of 32-bit halves: what a 32-bit target
// does, and the reference the faster one is tested against.
constexpr Unsigned128 productByHalves(std::uint64_t a, std::uint64_t b) {
  constexpr std::uint64_t kMask = 0xFFFFFFFFu;
  const std::uint64_t low = (a & kMask) * (b & kMask), cross1 = (a >> 32) * (b & kMask),
                      cross2 = (a & kMask) * (b >> 32), high = (a >> 32) * (b >> 32);
  const std::uint64_t middle = (low >> 32) + (cross1 & kMask) + (cross2 & kMask);
  return {high + (cross1 >> 32) + (cross2 >> 32) + (middle >> 32), (middle << 32) | (low & kMask)};
}

// a * b in full. Where the compiler has a 128-bit product (every 64-bit
// target) it is one instruction, and the software type's multiply is hot.
constexpr Unsigned128 fullProduct(std::uint64_t a, std::uint64_t b) {
#ifdef __SIZEOF_INT128__
  const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
  return {static_cast<std::uint64_t>(product >> 64), static_cast<std::uint64_t>(product)};
#else
  return productByHalves(a, b);
#endif
}

constexpr Unsigned128 operator*(Unsigned128 a, Unsigned128 b) {
  const Unsigned128 low = fullProduct(a.low_, b.low_);
  return {low.high_ + a.high_ * b.low_ + a.low_ * b.high_, low.low_};
}

struct NarrowQuotient {
  std::uint64_t quotient, remainder;
};

// (high * 2^64 + low) / divisor, for high < divisor, so that the quotient
// fits in 64 bits: long division in 32-bit digits, each estimated from the
// divisor's top digit and corrected (Knuth's algorithm D, two digits).
constexpr NarrowQuotient divideNarrow(std::uint64_t high, std::uint64_t low,
                                      std::uint64_t divisor) {
  constexpr std::uint64_t kDigit = std::uint64_t{1} << 32;
  // Normalised: the divisor's top bit set, so that each estimate is at most
  // two too large.
  const int shift = std::countl_zero(divisor);
  divisor <<= shift;
  const std::uint64_t divisorHigh = divisor >> 32, divisorLow = divisor & (kDigit - 1);
  const std::uint64_t top = shift ? (high << shift) | (low >> (64 - shift)) : high;
  const std::uint64_t rest = low << shift;
  const std::uint64_t next = rest >> 32, last = rest & (kDigit - 1);

  const auto digit = [&](std::uint64_t dividend, std::uint64_t following) {
    std::uint64_t estimate = dividend / divisorHigh, remainder = dividend % divisorHigh;
    while (estimate >= kDigit || estimate * divisorLow > remainder * kDigit + following) {
      --estimate;
      remainder += divisorHigh;
      if (remainder >= kDigit) break;
    }
    return estimate;
  };
  const std::uint64_t quotientHigh = digit(top, next);
  // Modulo 2^64: the true value is below the divisor.
  const std::uint64_t middle = top * kDigit + next - quotientHigh * divisor;
  const std::uint64_t quotientLow = digit(middle, last);
  const std::uint64_t remainder = middle * kDigit + last - quotientLow * divisor;
  return {quotientHigh * kDigit + quotientLow, remainder >> shift};
}

struct Division128 {
  Unsigned128 quotient, remainder;
};

// dividend / divisor and its remainder, divisor nonzero.
constexpr Division128 divide(Unsigned128 dividend, Unsigned128 divisor) {
  if (divisor.high() == 0) {
    const std::uint64_t d = divisor.low();
    const std::uint64_t quotientHigh = dividend.high() / d;
    const NarrowQuotient lowPart = divideNarrow(dividend.high() % d, dividend.low(), d);
    return {{quotientHigh, lowPart.quotient}, lowPart.remainder};
  }
  // The quotient fits in 64 bits. Estimated from the divisor's top 64 bits
  // (normalised) into half the dividend, so that it cannot overflow; the
  // estimate is the quotient or one above it, once lowered by one it is the
  // quotient or one below it, and one comparison settles which.
  const int shift = std::countl_zero(divisor.high());
  const std::uint64_t divisorTop = (divisor << shift).high();
  const Unsigned128 half = dividend >> 1;
  const std::uint64_t estimate = divideNarrow(half.high(), half.low(), divisorTop).quotient;
  std::uint64_t quotient = ((Unsigned128{estimate} << shift) >> 63).low();
  if (quotient != 0) --quotient;
  Unsigned128 remainder = dividend - divisor * quotient;
  if (remainder >= divisor) {
    ++quotient;
    remainder -= divisor;
  }
  return {quotient, remainder};
}

constexpr Unsigned128 operator/(Unsigned128 a, Unsigned128 b) {
  return divide(a, b).quotient;
}
constexpr Unsigned128 operator%(Unsigned128 a, Unsigned128 b) {
  return divide(a, b).remainder;
}

}  // namespace ornament
