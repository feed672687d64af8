#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>

#include "frame/Arithmetic.h"

namespace ornament {

// The extended sine and cosine, remembered. The drawers take them of a few
// hundred different arguments in all, hundreds of thousands of times, and
// the library's extended functions spend most of their time reducing the
// argument. The same function of the same argument always gives the same
// value, so a result looked up by the argument's exact bits is the result
// the library gives: -0 and +0 are different arguments, and nothing is ever
// computed another way.
class RememberedTrig {
 public:
  Extended sin(Extended angle) { return sines_->valueAt(angle); }
  Extended cos(Extended angle) { return cosines_->valueAt(angle); }

  enum class Function { Sine, Cosine };
  // Calls visit(function, angle, value) for every result remembered, zeros
  // aside: for tests, which check them against the library.
  template <typename Visit>
  void forEachRemembered(Visit visit) const {
    sines_->forEach([&](Extended angle, Extended value) { visit(Function::Sine, angle, value); });
    cosines_->forEach(
        [&](Extended angle, Extended value) { visit(Function::Cosine, angle, value); });
  }
  // How many results a function remembers at most; any further argument is
  // computed each time it comes.
  static constexpr std::size_t kMaxRemembered = 2048;

 private:
  static Extended librarySin(Extended angle) { return sinl(angle); }
  static Extended libraryCos(Extended angle) { return cosl(angle); }

  // An open-addressed table of results, found by the argument's value. Two
  // extended values that compare equal are the same bits, but for the two
  // zeros, which are kept apart, and a NaN equals nothing and is never kept.
  // It stops remembering at kMaxRemembered results, half its slots, so its
  // size is bounded whatever it is asked.
  template <Extended (*compute)(Extended)>
  class ResultTable {
   public:
    Extended valueAt(Extended angle) {
      if (angle == 0) return std::signbit(angle) ? negativeZero_ : positiveZero_;
      for (std::size_t slot = slotOf(angle);; slot = (slot + 1) & (kSlots - 1)) {
        Entry& entry = entries_[slot];
        if (!entry.used) {
          const Extended value = compute(angle);
          if (size_ < kMaxRemembered && angle == angle) {
            entry = {angle, value, true};
            ++size_;
          }
          return value;
        }
        if (entry.angle == angle) return entry.value;
      }
    }
    template <typename Visit>
    void forEach(Visit visit) const {
      for (const Entry& entry : entries_)
        if (entry.used) visit(entry.angle, entry.value);
    }

   private:
    struct Entry {
      Extended angle;
      Extended value;
      bool used;
    };
    static constexpr std::size_t kSlots = 2 * kMaxRemembered;
    static constexpr int kSlotBits = std::countr_zero(kSlots);
    static_assert(kSlots == std::size_t{1} << kSlotBits, "a power of two");

    // Hashed through the nearest double: moving the value out of the x87 as
    // a double is cheap, and arguments that share a double only share a chain.
    static std::size_t slotOf(Extended angle) {
      const std::uint64_t bits = std::bit_cast<std::uint64_t>(static_cast<double>(angle));
      return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits));
    }

    const Extended positiveZero_ = compute(+0.0L);
    const Extended negativeZero_ = compute(-0.0L);
    std::array<Entry, kSlots> entries_{};
    std::size_t size_ = 0;
  };

  std::unique_ptr<ResultTable<librarySin>> sines_ = std::make_unique<ResultTable<librarySin>>();
  std::unique_ptr<ResultTable<libraryCos>> cosines_ = std::make_unique<ResultTable<libraryCos>>();
};

}  // namespace ornament
