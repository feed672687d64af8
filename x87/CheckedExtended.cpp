/*
 * Holds the software type to the x87, ending the program at the first result on which they differ.
 * The header's operators build a new value from a pair of results, and the constructor for pairs
 * compares their images. Stores, roundings to an integer and comparisons yield no such value, so
 * they compare their own two results. All of them add to one counter, which is printed when the
 * program exits normally.
 */
#include "x87/CheckedExtended.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "x87/X87Image.h"

namespace ornament {

namespace {
// Initialised as a constant, so it is ready even for values built by other files' static
// initialisers.
std::uint64_t checked = 0;

// Since abort runs no static destructors, a run that ends here prints no count.
[[noreturn]] void mismatch(const char* operation, const char* detail) {
  std::fprintf(stderr, "ornament: the software extended type differs from the x87 in %s: %s\n",
               operation, detail);
  std::abort();
}

// Says how many results were checked when the program ends, so that a run
// in this build shows it checked something.
struct Report {
  ~Report() {
    std::fprintf(stderr, "ornament: %llu extended results checked against the x87\n",
                 static_cast<unsigned long long>(checked));
  }
} report;
}  // namespace

CheckedExtended::CheckedExtended(SoftExtended soft, long double native, const char* operation)
    : soft_(soft), native_(native) {
  ++checked;
  // Images are compared rather than values, because == would take -0 for +0 and reject two equal
  // NaNs.
  if (sameImage(soft, native)) return;
  const SoftExtended image = softOf(native);
  char detail[96];
  std::snprintf(detail, sizeof detail, "soft %04x:%016llx, x87 %04x:%016llx",
                unsigned(soft.x87SignAndExponent()),
                static_cast<unsigned long long>(soft.x87Significand()),
                unsigned(image.x87SignAndExponent()),
                static_cast<unsigned long long>(image.x87Significand()));
  mismatch(operation, detail);
}

// An int, a float and a double all fit the 64-bit significand, so a load has nothing to round and
// both sides must hold the same number.
CheckedExtended::CheckedExtended(int value) : CheckedExtended(SoftExtended(value), value, "load") {}
CheckedExtended::CheckedExtended(float value)
    : CheckedExtended(SoftExtended(value), value, "load") {}
CheckedExtended::CheckedExtended(double value)
    : CheckedExtended(SoftExtended(value), value, "load") {}

CheckedExtended::operator float() const {
  const float soft = float(soft_), native = float(native_);
  ++checked;
  // Compares bytes, so the sign of a zero counts as well.
  if (std::memcmp(&soft, &native, sizeof soft) != 0) {
    char detail[64];
    std::snprintf(detail, sizeof detail, "soft %a, x87 %a", double(soft), double(native));
    mismatch("a store", detail);
  }
  return soft;
}

std::int64_t CheckedExtended::nearestInteger() const {
  // llrint follows the current rounding mode; in the default one ties go to even, so 2.5 gives 2
  // on both sides.
  const std::int64_t soft = soft_.nearestInteger(), native = std::llrint(native_);
  ++checked;
  if (soft != native) {
    char detail[64];
    std::snprintf(detail, sizeof detail, "soft %lld, x87 %lld", static_cast<long long>(soft),
                  static_cast<long long>(native));
    mismatch("rounding to an integer", detail);
  }
  return soft;
}

bool CheckedExtended::agree(bool soft, bool native, const char* operation) {
  ++checked;
  if (soft != native) mismatch(operation, soft ? "soft true, x87 false" : "soft false, x87 true");
  return soft;
}

CheckedExtended squareRoot(CheckedExtended a) {
  // The braces call the checking constructor, so the root is compared before it is returned.
  return {squareRoot(a.soft_), std::sqrt(a.native_), "square root"};
}

CheckedExtended absolute(CheckedExtended a) {
  return {absolute(a.soft_), std::fabs(a.native_), "absolute value"};
}

std::uint64_t CheckedExtended::checkedCount() {
  return checked;
}

}  // namespace ornament
