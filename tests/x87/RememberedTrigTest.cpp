#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "x87/RememberedTrig.h"

namespace ornament {
namespace {

// Equal to the bit, the two zeros and NaNs told apart.
bool sameBits(Extended a, Extended b) {
  return std::memcmp(&a, &b, 10) == 0;
}

// Arguments that a table could mix up: neighbours one unit in the last place
// apart, the two zeros, tiny, huge and negative ones.
std::vector<Extended> awkwardArguments() {
  std::vector<Extended> args{+0.0L,
                             -0.0L,
                             std::numeric_limits<Extended>::denorm_min(),
                             1e-4000L,
                             1e4000L,
                             -1e4000L,
                             1.5707963267948966L,
                             3.14155936L};
  for (Extended a : {0.15707797L, 1.5707797L, 4.712339L, -0.19634746L, 75.0L})
    for (Extended b = a, n = 0; n < 4; ++n, b = std::nextafter(b, Extended(10))) {
      args.push_back(b);
      args.push_back(-b);
      args.push_back(static_cast<Extended>(static_cast<double>(b)));  // a neighbour in double
    }
  return args;
}

TEST(RememberedTrig, GivesTheLibrarysValueToTheBitEveryTime) {
  RememberedTrig trig;
  const std::vector<Extended> args = awkwardArguments();
  for (int round = 0; round < 3; ++round)
    for (std::size_t i = 0; i < args.size(); ++i) {
      // Forwards, then backwards, so that each lookup follows other ones.
      const Extended a = round == 1 ? args[args.size() - 1 - i] : args[i];
      EXPECT_TRUE(sameBits(trig.sin(a), sinl(a))) << "sin " << a << " round " << round;
      EXPECT_TRUE(sameBits(trig.cos(a), cosl(a))) << "cos " << a << " round " << round;
      const RememberedTrig::SineAndCosine both = trig.of(a);
      EXPECT_TRUE(sameBits(both.sin, sinl(a)) && sameBits(both.cos, cosl(a))) << a;
    }
  EXPECT_TRUE(std::signbit(trig.sin(-0.0L)));
  EXPECT_FALSE(std::signbit(trig.sin(+0.0L)));
}

TEST(RememberedTrig, NeitherKeepsNaNsNorGrowsBeyondItsBound) {
  RememberedTrig trig;
  EXPECT_TRUE(std::isnan(trig.sin(std::numeric_limits<Extended>::quiet_NaN())));
  const std::size_t asked = RememberedTrig::kMaxRemembered + 500;
  for (std::size_t i = 1; i <= asked; ++i) {
    const Extended a = Extended(i) / 7;
    ASSERT_TRUE(sameBits(trig.cos(a), cosl(a))) << a;
  }
  for (std::size_t i = asked; i >= 1; --i) {
    const Extended a = Extended(i) / 7;
    ASSERT_TRUE(sameBits(trig.cos(a), cosl(a))) << a;
  }
  std::size_t remembered = 0;
  trig.forEachRemembered([&](Extended, RememberedTrig::SineAndCosine) { ++remembered; });
  EXPECT_EQ(remembered, RememberedTrig::kMaxRemembered);
}

}  // namespace
}  // namespace ornament
