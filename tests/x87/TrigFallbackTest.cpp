// The software build's own sine, cosine and arc tangent, for arguments its
// table lacks, against GNU MPFR's correctly rounded ones at 64 bits.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <cmath>
#include <cstring>
#include <random>

#include "x87/X87Image.h"
#include "x87/ExtendedTrig.h"
#include "x87/TrigFallback.h"

namespace ornament {
namespace {
#include "x87/TrigTable.generated.inc"

SoftExtended softOf(X87Bits bits) {
  return SoftExtended::fromX87(bits.signAndExponent, bits.significand);
}

using MpfrFunction = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);
// The precision of 64 bits is the x87's significand width, so the argument goes in exactly and the
// only rounding is the function's own. The null pointer ends the variadic lists of MPFR's init and
// clear calls, and the cast gives it the pointer type they read.
long double correctlyRounded(MpfrFunction function, long double argument) {
  mpfr_t x, y;
  mpfr_inits2(64, x, y, static_cast<mpfr_ptr>(nullptr));
  mpfr_set_ld(x, argument, MPFR_RNDN);
  function(y, x, MPFR_RNDN);
  const long double result = mpfr_get_ld(y, MPFR_RNDN);
  mpfr_clears(x, y, static_cast<mpfr_ptr>(nullptr));
  return result;
}

// The difference in units of the last place, for results of one sign.
long double ulpsApart(long double a, long double b) {
  // Equal infinities would otherwise give a NaN. The unit is the gap above b's magnitude: for b =
  // 1 it is 2^-63, so a = 1 - 2^-64 counts as half a unit.
  if (a == b) return 0;
  return std::fabs(a - b) / (std::nextafter(std::fabs(b), INFINITY) - std::fabs(b));
}

// The second count takes sine and cosine separately, so one argument can add two to it.
struct Checked {
  int count = 0, unlikeTheLibrary = 0;
};

void expectCorrectlyRounded(SoftExtended argument, Checked& checked) {
  const long double a = nativeOf(argument);
  const long double sine = nativeOf(correctlyRoundedSine(argument));
  const long double cosine = nativeOf(correctlyRoundedCosine(argument));
  EXPECT_EQ(sine, correctlyRounded(mpfr_sin, a)) << "sin " << a;
  EXPECT_EQ(cosine, correctlyRounded(mpfr_cos, a)) << "cos " << a;
  // And never more than one unit of the last place from the library.
  EXPECT_LE(ulpsApart(sine, sinl(a)), 1) << "sin " << a;
  EXPECT_LE(ulpsApart(cosine, cosl(a)), 1) << "cos " << a;
  checked.unlikeTheLibrary += (sine != sinl(a)) + (cosine != cosl(a));
  ++checked.count;
}

TEST(TrigFallback, EveryAngleOfTheDrawingIsCorrectlyRounded) {
  Checked checked;
  for (const TrigTableRow& row : kSineAndCosineTable)
    expectCorrectlyRounded(softOf(row.argument), checked);
  // A table that lost its rows would pass the loop above without checking anything.
  EXPECT_GT(checked.count, 500);
  // The library is not correctly rounded everywhere: the table is what keeps
  // the software build's pictures the library's by construction.
  EXPECT_GT(checked.unlikeTheLibrary, 0);
  // These are held to the library itself, not to MPFR, and must match it exactly.
  for (const TrigTableRow& row : kArcTangentTable)
    EXPECT_EQ(nativeOf(correctlyRoundedArcTangent(softOf(row.argument))),
              atanl(nativeOf(softOf(row.argument))));
}

TEST(TrigFallback, RandomArgumentsBelowSixteenAreCorrectlyRounded) {
  std::mt19937_64 random(7);
  Checked checked;
  for (int i = 0; i < 20000; ++i) {
    // Exponents from 2^-40 to 2^3, and the neighbours of multiples of pi/2.
    const std::uint64_t significand = random() | std::uint64_t{1} << 63;
    // The remainder is made an int before 40 is taken off, since unsigned it would wrap. The range
    // is -40 to 3, and with a significand from 1 to below 2 the magnitude stays under 16.
    const int exponent = int(random() % 44) - 40;
    SoftExtended argument = SoftExtended::fromX87(
        std::uint16_t((16383 + exponent) | (random() & 1 ? 0x8000 : 0)), significand);
    // Every fourth argument is replaced by k * pi/2 rounded to a double, k from 0 to 9, moved by
    // -3 to 3 steps of 2^-60. Between 8 and 16 such a step is one unit of the last place. Sine or
    // cosine nearly vanishes there, so reducing the angle cancels most of its leading bits. With k
    // and the step both 0 the argument is zero.
    if (i % 4 == 0) {
      const long double nearQuarter = (long double)(random() % 10) * 1.57079632679489661923132L;
      argument = SoftExtended(double(nearQuarter)) +
                 SoftExtended(int(random() % 7) - 3) * SoftExtended(0x1p-60);
    }
    expectCorrectlyRounded(argument, checked);
  }
}

TEST(TrigFallback, ArcTangentIsCorrectlyRounded) {
  std::mt19937_64 random(11);
  for (int i = 0; i < 20000; ++i) {
    // The x87 stores its integer bit, so the top bit is set to make a normal number.
    const std::uint64_t significand = random() | std::uint64_t{1} << 63;
    const int exponent = int(random() % 140) - 70;
    const SoftExtended argument = SoftExtended::fromX87(
        std::uint16_t((16383 + exponent) | (random() & 1 ? 0x8000 : 0)), significand);
    const long double a = nativeOf(argument);
    EXPECT_EQ(nativeOf(correctlyRoundedArcTangent(argument)), correctlyRounded(mpfr_atan, a)) << a;
  }
  // The loop above cannot make zeros or infinities, having only exponents from -70 to 69. The
  // comparison is by value, so it does not tell -0 from +0.
  for (float special : {0.0f, -0.0f, 1.0f, -1.0f, INFINITY, -INFINITY})
    EXPECT_EQ(nativeOf(correctlyRoundedArcTangent(special)), correctlyRounded(mpfr_atan, special))
        << special;
}

TEST(TrigFallback, LargeAnglesStayWithinAUnitOfTheLastPlace) {
  std::mt19937_64 random(13);
  for (int i = 0; i < 2000; ++i) {
    const std::uint64_t significand = random() | std::uint64_t{1} << 63;
    // Exponents 4 to 19 give positive angles from 16 to below 2^20.
    const int exponent = 4 + int(random() % 16);
    const SoftExtended argument =
        SoftExtended::fromX87(std::uint16_t(16383 + exponent), significand);
    const long double a = nativeOf(argument);
    const long double sine = nativeOf(correctlyRoundedSine(argument));
    const long double expected = correctlyRounded(mpfr_sin, a);
    // Near a zero of the sine a small error in the reduced angle spans many units of the tiny
    // result, so the bound is asked only away from the zeros.
    if (std::fabs(expected) > 1e-3) {
      EXPECT_LE(ulpsApart(sine, expected), 1) << a;
    }
  }
  // A NaN equals nothing, itself included, so these need isnan.
  EXPECT_TRUE(std::isnan(nativeOf(correctlyRoundedSine(SoftExtended(INFINITY)))));
  EXPECT_TRUE(std::isnan(nativeOf(correctlyRoundedCosine(SoftExtended(NAN)))));
}

}  // namespace
}  // namespace ornament
