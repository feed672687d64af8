#pragma once

#include <cstdint>

#include "x87/SoftExtended.h"

namespace ornament {

// The checking build's Extended (ORNAMENT_CHECK_EXTENDED, x86-64 only): every
// value is held twice, in the software type and in the x87's long double,
// and every operation, comparison, store and rounding is done in both and
// must give the same bits, or the program ends at once, naming it. A whole
// run of the drawing in this build shows that the software type is the
// x87's on everything the program computes.
class CheckedExtended {
 public:
  CheckedExtended() : CheckedExtended(SoftExtended(0), 0.0L) {}
  CheckedExtended(int value);     // NOLINT: converts as the FPU loads it
  CheckedExtended(float value);   // NOLINT
  CheckedExtended(double value);  // NOLINT
  // The same value twice; ends the program if the two differ.
  CheckedExtended(SoftExtended soft, long double native, const char* operation = "value");

  const SoftExtended& soft() const { return soft_; }
  long double native() const { return native_; }

  explicit operator float() const;
  std::int64_t nearestInteger() const;
  bool isNegative() const { return soft_.isNegative(); }
  std::uint64_t hashBits() const { return soft_.hashBits(); }
  std::uint16_t x87SignAndExponent() const { return soft_.x87SignAndExponent(); }
  std::uint64_t x87Significand() const { return soft_.x87Significand(); }

  friend CheckedExtended operator+(CheckedExtended a, CheckedExtended b) {
    return {a.soft_ + b.soft_, a.native_ + b.native_, "+"};
  }
  friend CheckedExtended operator-(CheckedExtended a, CheckedExtended b) {
    return {a.soft_ - b.soft_, a.native_ - b.native_, "-"};
  }
  friend CheckedExtended operator*(CheckedExtended a, CheckedExtended b) {
    return {a.soft_ * b.soft_, a.native_ * b.native_, "*"};
  }
  friend CheckedExtended operator/(CheckedExtended a, CheckedExtended b) {
    return {a.soft_ / b.soft_, a.native_ / b.native_, "/"};
  }
  friend CheckedExtended operator-(CheckedExtended a) { return {-a.soft_, -a.native_, "negation"}; }
  friend CheckedExtended squareRoot(CheckedExtended a);
  friend CheckedExtended absolute(CheckedExtended a);

  friend bool operator==(CheckedExtended a, CheckedExtended b) {
    return agree(a.soft_ == b.soft_, a.native_ == b.native_, "==");
  }
  friend bool operator<(CheckedExtended a, CheckedExtended b) {
    return agree(a.soft_ < b.soft_, a.native_ < b.native_, "<");
  }
  friend bool operator>(CheckedExtended a, CheckedExtended b) {
    return agree(a.soft_ > b.soft_, a.native_ > b.native_, ">");
  }
  friend bool operator<=(CheckedExtended a, CheckedExtended b) {
    return agree(a.soft_ <= b.soft_, a.native_ <= b.native_, "<=");
  }
  friend bool operator>=(CheckedExtended a, CheckedExtended b) {
    return agree(a.soft_ >= b.soft_, a.native_ >= b.native_, ">=");
  }

  // How many results have been checked so far.
  static std::uint64_t checkedCount();

 private:
  static bool agree(bool soft, bool native, const char* operation);

  SoftExtended soft_;
  long double native_;
};

}  // namespace ornament
