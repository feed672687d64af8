#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <memory>

#include "x87/Arithmetic.h"
#include "x87/ExtendedTrig.h"

namespace ornament {

// The extended sine and cosine (x87/ExtendedTrig.h), remembered. The
// drawers take them of a few hundred different arguments in all, hundreds of
// thousands of times, and the library's extended functions spend most of
// their time reducing the argument. The same function of the same argument
// always gives the same value, so a result looked up by the exact argument
// is the result extendedSineAndCosine gives; nothing is ever computed
// another way.
class RememberedTrig {
 public:
  using SineAndCosine = ornament::SineAndCosine;

  // Both of one angle, for a point at that angle: one look-up for the two.
  SineAndCosine of(Extended angle) { return table_->valuesAt(angle); }
  Extended sin(Extended angle) { return of(angle).sin; }
  Extended cos(Extended angle) { return of(angle).cos; }

  // Calls visit(angle, values) for every angle remembered, the zeros aside:
  // for tests, which check them against the library.
  template <typename Visit>
  void forEachRemembered(Visit visit) const {
    table_->forEach(visit);
  }
  // How many angles are remembered at most; any further angle is computed
  // each time it comes.
  static constexpr std::size_t kMaxRemembered = 1024;

 private:
  static SineAndCosine compute(Extended angle) { return extendedSineAndCosine(angle); }

  // An open-addressed table of results, found by the angle's value. Two
  // extended values that compare equal are the same bits, but for the two
  // zeros, which are kept apart, and a NaN equals nothing and is never kept.
  // It stops remembering at kMaxRemembered angles, half its slots, so its
  // size is bounded whatever it is asked.
  class Table {
   public:
    SineAndCosine valuesAt(Extended angle) {
      if (angle == 0) return isNegative(angle) ? negativeZero_ : positiveZero_;
      for (std::size_t slot = slotOf(angle);; slot = (slot + 1) & (kSlots - 1)) {
        Entry& entry = entries_[slot];
        if (!entry.used) {
          const SineAndCosine values = compute(angle);
          if (size_ < kMaxRemembered && angle == angle) {
            entry = {angle, values, true};
            ++size_;
          }
          return values;
        }
        if (entry.angle == angle) return entry.values;
      }
    }
    template <typename Visit>
    void forEach(Visit visit) const {
      for (const Entry& entry : entries_)
        if (entry.used) visit(entry.angle, entry.values);
    }

   private:
    struct Entry {
      Extended angle;
      SineAndCosine values;
      bool used;
    };
    static constexpr std::size_t kSlots = 2 * kMaxRemembered;
    static constexpr int kSlotBits = std::countr_zero(kSlots);
    static_assert(kSlots == std::size_t{1} << kSlotBits, "a power of two");

    // Angles that share their hash bits only share a chain.
    static std::size_t slotOf(Extended angle) {
      const std::uint64_t bits = hashBits(angle);
      return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits));
    }

    const SineAndCosine positiveZero_ = compute(+0.0f);
    const SineAndCosine negativeZero_ = compute(-0.0f);
    std::array<Entry, kSlots> entries_{};
    std::size_t size_ = 0;
  };

  std::unique_ptr<Table> table_ = std::make_unique<Table>();
};

}  // namespace ornament
