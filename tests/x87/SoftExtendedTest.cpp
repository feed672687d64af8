// The software extended type against the x87 itself, bit for bit: every
// operation on a table of hard cases (ties, carries, the program's largest
// and smallest values, single rounding's halfway points, the special values)
// and on some millions of random operands.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "x87/SoftExtended.h"
#include "x87/X87Image.h"

namespace ornament {
namespace {

std::string bitsOf(long double native) {
  const SoftExtended soft = softOf(native);
  char text[40];
  std::snprintf(text, sizeof text, "%04x:%016llx", unsigned(soft.x87SignAndExponent()),
                static_cast<unsigned long long>(soft.x87Significand()));
  return text;
}

// The same ten bytes: NaNs included, the two zeros apart.
::testing::AssertionResult same(SoftExtended soft, long double native) {
  const long double softAsNative = nativeOf(soft);
  if (std::memcmp(&softAsNative, &native, 10) == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "soft " << bitsOf(softAsNative) << ", x87 " << bitsOf(native);
}

std::uint32_t floatBits(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, 4);
  return bits;
}

long double x87(std::uint16_t signAndExponent, std::uint64_t significand) {
  return nativeOf(SoftExtended::fromX87(signAndExponent, significand));
}

// The hard cases, as x87 values.
std::vector<long double> edgeCases() {
  constexpr std::uint64_t lead = std::uint64_t{1} << 63;
  std::vector<long double> cases = {
      0.0L, 1.0L, 0.5L, 1.5L, 2.5L, 3.0L, 0.1L, 2.0L / 3,
      // The program's: its pi, the tile, the ring's radius less a hundredth,
      // the window's edges and scales, the smallest step, the pixel halves.
      3.14155936241149902344L, 150.0L, 74.99L, 600.0L, 319.0L / 600, 199.0L / 400, 0.0001L, 0.01L,
      159.5L, 99.5L, 299.5L, 1e-5L, 16777216.0L, 16777217.0L,
      // Single rounding's halfway points and their neighbours: 1 + 2^-24
      // ties to even (down), 1 + 3 * 2^-24 ties up.
      1.0L + 0x1p-24L, 1.0L + 0x3p-24L, 1.0L + 0x1p-24L + 0x1p-63L, 1.0L + 0x1p-24L - 0x1p-63L,
      0x1p-126L + 0x1p-150L, 0x1p-149L / 2, 0x1p-149L * 0.75L, 0x1p-150L * 1.5L,
      // The single's extremes and beyond: overflow when stored.
      FLT_MAX, FLT_MIN, 0x1p-149L, FLT_MAX + 0x1p103L, FLT_MAX + 0x1p104L, 0x1p128L,
      // Ties and carries of the 64-bit rounding.
      x87(0x3FFF, ~std::uint64_t{0}), x87(0x3FFF, lead | 1), x87(0x3FFF, lead | 3),
      x87(0x3FBF, lead), x87(0x3FBE, lead), x87(0x3FBE, lead | 1), x87(0x3FBD, lead | 1),
      x87(0x3FC0, ~std::uint64_t{0}), x87(0x403E, lead), x87(0x403E, ~std::uint64_t{0}),
      x87(0x403D, lead | 1), x87(0x4040, lead), 4.5e18L, 0x1p62L + 0.5L,
      std::numeric_limits<long double>::infinity(), std::numeric_limits<long double>::quiet_NaN(),
      x87(0x7FFF, lead | (std::uint64_t{1} << 62) | 12345)};
  const std::size_t count = cases.size();
  for (std::size_t i = 0; i < count; ++i) cases.push_back(-cases[i]);
  return cases;
}

TEST(SoftExtended, LoadsAndStoresEverySingleOfTheTable) {
  for (long double value : edgeCases()) {
    EXPECT_TRUE(same(SoftExtended(float(value)), (long double)float(value))) << bitsOf(value);
    EXPECT_EQ(floatBits(float(softOf(value))), floatBits(float(value))) << bitsOf(value);
    EXPECT_TRUE(same(SoftExtended(double(value)), (long double)double(value))) << bitsOf(value);
    if (std::isfinite(value) && std::fabs(value) < 0x1p63L) {
      EXPECT_EQ(softOf(value).nearestInteger(), std::llrint(value)) << bitsOf(value);
    }
  }
  for (int value : {0, 1, -1, 2, 7, 600, -600, INT32_MAX, INT32_MIN})
    EXPECT_TRUE(same(SoftExtended(value), (long double)value)) << value;
  // Out of range, infinite or NaN: the x87's integer indefinite.
  for (long double value :
       {0x1p63L, -0x1p63L - 1, 1e30L, std::numeric_limits<long double>::infinity(),
        std::numeric_limits<long double>::quiet_NaN()})
    EXPECT_EQ(softOf(value).nearestInteger(), INT64_MIN) << bitsOf(value);
}

// Every operation on the pair, soft and x87; false with a message on the
// first that differs.
::testing::AssertionResult allAgree(long double a, long double b) {
  const SoftExtended sa = softOf(a), sb = softOf(b);
  const struct {
    const char* name;
    SoftExtended soft;
    long double native;
  } results[] = {{"+", sa + sb, a + b},
                 {"-", sa - sb, a - b},
                 {"*", sa * sb, a * b},
                 {"/", sa / sb, a / b},
                 {"sqrt", squareRoot(sa), std::sqrt(a)},
                 {"neg", -sa, -a},
                 {"abs", absolute(sa), std::fabs(a)}};
  for (const auto& r : results) {
    if (auto check = same(r.soft, r.native); !check)
      return check << " for " << bitsOf(a) << " " << r.name << " " << bitsOf(b);
  }
  const bool soft[] = {sa<sb, sa> sb, sa <= sb, sa >= sb, sa == sb};
  const bool native[] = {a<b, a> b, a <= b, a >= b, a == b};
  for (int i = 0; i < 5; ++i) {
    if (soft[i] != native[i])
      return ::testing::AssertionFailure()
             << "comparison " << i << " of " << bitsOf(a) << " and " << bitsOf(b);
  }
  if (floatBits(float(sa)) != floatBits(float(a)))
    return ::testing::AssertionFailure() << "store of " << bitsOf(a);
  return ::testing::AssertionSuccess();
}

TEST(SoftExtended, EveryOperationOnEveryPairOfTheTableIsTheX87s) {
  const std::vector<long double> cases = edgeCases();
  for (long double a : cases)
    for (long double b : cases) {
      // Of two NaNs alike but for the sign, which comes back depends on the
      // order of the instruction's operands, which is the compiler's.
      if (std::isnan(a) && std::isnan(b)) continue;
      ASSERT_TRUE(allAgree(a, b));
    }
}

// Random operands: significands of random bits, of long runs of ones or
// zeros (carries), exponents near each other (cancellation, ties) and far
// apart.
class RandomExtended {
 public:
  explicit RandomExtended(std::uint64_t seed) : engine_(seed) {}
  long double next(int exponentSpread) {
    std::uint64_t significand = engine_();
    switch (engine_() % 4) {
      case 0:
        significand |= ~std::uint64_t{0} >> (engine_() % 64);
        break;
      case 1:
        significand &= ~std::uint64_t{0} << (engine_() % 64);
        break;
      default:
        break;
    }
    significand |= std::uint64_t{1} << 63;
    const int exponent = 16383 + int(engine_() % (2 * exponentSpread + 1)) - exponentSpread;
    return x87(std::uint16_t(exponent | (engine_() & 1 ? 0x8000 : 0)), significand);
  }
  std::uint64_t bits() { return engine_(); }

 private:
  std::mt19937_64 engine_;
};

TEST(SoftExtended, MillionsOfRandomOperandsAreTheX87s) {
  RandomExtended random(20260101);
  constexpr int kPairs = 1 << 20;
  for (int i = 0; i < kPairs; ++i) {
    const int spread = i % 3 == 0 ? 2 : i % 3 == 1 ? 70 : 150;
    ASSERT_TRUE(allAgree(random.next(spread), random.next(spread))) << "pair " << i;
  }
  for (int i = 0; i < kPairs; ++i) {
    float single;
    const auto bits = std::uint32_t(random.bits());
    std::memcpy(&single, &bits, 4);
    ASSERT_TRUE(same(SoftExtended(single), (long double)single)) << bits;
    double wide;
    const std::uint64_t wideBits = random.bits();
    std::memcpy(&wide, &wideBits, 8);
    ASSERT_TRUE(same(SoftExtended(wide), (long double)wide)) << wideBits;
    // Stores into and beyond the subnormal singles, and integers near ties.
    const long double tiny = random.next(160) * 0x1p-150L;
    ASSERT_EQ(floatBits(float(softOf(tiny))), floatBits(float(tiny))) << bitsOf(tiny);
    const long double whole =
        random.next(4) * (long double)(std::uint64_t{1} << (random.bits() % 40));
    ASSERT_EQ(softOf(whole).nearestInteger(), std::llrint(whole)) << bitsOf(whole);
  }
}

}  // namespace
}  // namespace ornament
