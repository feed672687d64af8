// Unsigned128 checked at compile time wherever it is built: on a 32-bit
// target these are the halves' own product and division, with no 128-bit
// type of the compiler's behind them. (tests/base/ compares every operation
// with the compiler's own type where it has one.)
#include "base/Unsigned128.h"

namespace ornament {
namespace {
constexpr std::uint64_t kAll = ~std::uint64_t{0};
constexpr Unsigned128 kMax{kAll, kAll};

static_assert(Unsigned128{1} - 2 == kMax);
static_assert(Unsigned128{kAll} + 1 == Unsigned128{1, 0});
static_assert(fullProduct(kAll, kAll) == Unsigned128{kAll - 1, 1});
static_assert(productByHalves(kAll, kAll) == Unsigned128{kAll - 1, 1});
static_assert(kMax * kMax == 1);
static_assert((Unsigned128{1} << 127 >> 127) == 1 && (kMax >> 64) == kAll);
static_assert(countLeadingZeros(Unsigned128{1}) == 127 && countLeadingZeros(kMax) == 0);
// Division by one word, and by two, where the estimate needs correcting.
static_assert(Unsigned128{1, 0} / 3 == Unsigned128{0x5555555555555555ull});
static_assert(Unsigned128{1, 0} % 3 == 1);
static_assert(kMax / (Unsigned128{1, 1}) == kAll && kMax % Unsigned128{1, 1} == 0);
static_assert(divide({0xFFFFFFFF00000000ull, 0xFFFFFFFF00000001ull},
                     {0x80000000FFFFFFFFull, 0x0000000080000000ull})
                  .remainder == Unsigned128{0x7ffffffe00000001ull, 0xfffffffe80000001ull});
static_assert(divide({0x7FFFFFFFFFFFFFFFull, 0x8000000000000000ull},
                     {0x80000000ull, 0x000000007FFFFFFFull})
                  .quotient == 0xffffffffull);
// A digit estimated too large and corrected; a two-word quotient lowered and
// raised again, and one lowered only.
static_assert(divide({0xd42f735fffffffull, 0xfdfffffffdffffffull}, 0x5153d70fffffffffull)
                  .quotient == 0x29be8f5b3f8d97cull);
static_assert(divide({0x1fffffffe000000ull, 0x300000001ffffffull},
                     {0xfffffull, 0xffff76461772806bull})
                  .quotient == 0x1fffffffe1ull);
static_assert(divide({0x598c310e00000000ull, 0x8000000014b7bd30ull},
                     {0x1ull, 0xc62cc10d57bd466full})
                  .quotient == 0x327970d7a32f669dull);
// 10^30 / 9660, as the recorder's clock divides.
static_assert(divide(Unsigned128{0xc9f2c9cd0ull, 0x4674edea40000000ull}, 9660).quotient ==
              Unsigned128{0x55a124ull, 0x7cab0cbec0902a66ull});
}  // namespace
}  // namespace ornament
