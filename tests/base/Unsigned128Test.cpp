// The two-halves 128-bit integer against the compiler's own, where it has
// one: every operation on operands built from the digits long division finds
// hardest (all ones, all zeros, a lone top bit), and on random ones.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "base/Unsigned128.h"

namespace ornament {
namespace {

#ifdef __SIZEOF_INT128__
using Native = unsigned __int128;

Native nativeOf(Unsigned128 value) {
  return (Native{value.high()} << 64) | value.low();
}
Unsigned128 ownOf(Native value) {
  return {std::uint64_t(value >> 64), std::uint64_t(value)};
}
std::string hexOf(Native value) {
  char text[40];
  std::snprintf(text, sizeof text, "%016llx%016llx", (unsigned long long)(value >> 64),
                (unsigned long long)value);
  return text;
}

// Operands of four 32-bit digits each drawn from the hard ones or at random.
class Operands {
 public:
  explicit Operands(unsigned seed) : random_(seed) {}
  Native next() {
    static constexpr std::uint32_t kHard[] = {0, 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFE, 0xFFFFFFFF};
    Native value = 0;
    for (int digit = 0; digit < 4; ++digit) {
      const std::uint32_t pick = random_() % 10;
      value = (value << 32) | (pick < 6 ? kHard[pick] : std::uint32_t(random_()));
    }
    // As often narrow as wide, so that every branch of the division is taken.
    return value >> (random_() % 128);
  }

 private:
  std::mt19937 random_;
};

struct Case {
  Native a, b;
};
std::vector<Case> cases() {
  const Native top = Native{1} << 127, max = ~Native{0}, word = ~std::uint64_t{0};
  std::vector<Case> list = {
      {0, 1},         {1, 1},
      {max, 1},       {max, max},
      {top, top - 1}, {max, word},
      {word, max},    {top, 3},
      {max, top},     {Native{word} << 64, word},
      {max - 1, 2},   {top + 1, top},
      {word, 1},      {Native{1} << 64, (Native{1} << 64) - 1},
  };
  Operands operands(24);
  for (int i = 0; i < 200000; ++i) list.push_back({operands.next(), operands.next() | 1});
  return list;
}

TEST(Unsigned128, ArithmeticIsTheCompilersOwn) {
  for (const Case& c : cases()) {
    const Unsigned128 a = ownOf(c.a), b = ownOf(c.b);
    SCOPED_TRACE(hexOf(c.a) + " " + hexOf(c.b));
    ASSERT_EQ(hexOf(nativeOf(a + b)), hexOf(c.a + c.b));
    ASSERT_EQ(hexOf(nativeOf(a - b)), hexOf(c.a - c.b));
    ASSERT_EQ(hexOf(nativeOf(-a)), hexOf(-c.a));
    ASSERT_EQ(hexOf(nativeOf(a * b)), hexOf(c.a * c.b));
    ASSERT_EQ(hexOf(nativeOf(a / b)), hexOf(c.a / c.b));
    ASSERT_EQ(hexOf(nativeOf(a % b)), hexOf(c.a % c.b));
    ASSERT_EQ(a < b, c.a < c.b);
    ASSERT_EQ(a == b, c.a == c.b);
    ASSERT_EQ(a.isNegative(), (c.a >> 127) != 0);
  }
}

TEST(Unsigned128, ShiftsAndLeadingZerosAreTheCompilersOwn) {
  for (const Case& c : cases()) {
    const Unsigned128 a = ownOf(c.a);
    const int shift = int(c.b % 128);
    SCOPED_TRACE(hexOf(c.a) + " by " + std::to_string(shift));
    ASSERT_EQ(hexOf(nativeOf(a << shift)), hexOf(c.a << shift));
    ASSERT_EQ(hexOf(nativeOf(a >> shift)), hexOf(c.a >> shift));
    if (c.a != 0) {
      const int zeros = c.a >> 64 ? __builtin_clzll(std::uint64_t(c.a >> 64))
                                  : 64 + __builtin_clzll(std::uint64_t(c.a));
      ASSERT_EQ(countLeadingZeros(a), zeros);
    }
  }
}

// The 32-bit targets' product and the narrow division on their own.
TEST(Unsigned128, ProductByHalvesAndNarrowDivisionAreTheCompilersOwn) {
  for (const Case& c : cases()) {
    const std::uint64_t a = std::uint64_t(c.a), b = std::uint64_t(c.b >> 64) | std::uint64_t(c.b);
    ASSERT_EQ(hexOf(nativeOf(productByHalves(a, b))), hexOf(Native{a} * b)) << a << " " << b;
    const std::uint64_t high = std::uint64_t(c.a >> 64) % b;
    const Native dividend = (Native{high} << 64) | a;
    const NarrowQuotient q = divideNarrow(high, a, b);
    ASSERT_EQ(q.quotient, std::uint64_t(dividend / b)) << hexOf(dividend) << " / " << b;
    ASSERT_EQ(q.remainder, std::uint64_t(dividend % b)) << hexOf(dividend) << " / " << b;
  }
}
#endif

}  // namespace
}  // namespace ornament
