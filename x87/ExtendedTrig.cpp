/*
 * Gives the extended sine, cosine and arc tangent from a source chosen when building. The native
 * build calls the library; the software build searches the generated table and computes what it
 * lacks; the checking build does the latter and compares the result with the library's. In each,
 * the entry points hand the argument to the log first, if one is set. The log and the permission
 * to compute are plain globals shared by all callers.
 */
#include "x87/ExtendedTrig.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#if ORNAMENT_SOFT_EXTENDED
#include "x87/TrigFallback.h"
#endif
#if !ORNAMENT_SOFT_EXTENDED || ORNAMENT_CHECK_EXTENDED
#include <cmath>
#endif

namespace ornament {

namespace {
TrigArgumentLog argumentLog = nullptr;
// A count and not a flag, so that when nested permissions end, the outer one still holds.
int computedTrigAllowed = 0;

void logArgument(TrigFunction function, Extended argument) {
  if (argumentLog) argumentLog(function, argument);
}

#if ORNAMENT_SOFT_EXTENDED
#include "x87/TrigTable.generated.inc"

SoftExtended fromBits(X87Bits bits) {
  return SoftExtended::fromX87(bits.signAndExponent, bits.significand);
}

// Must order rows as the table's writer sorts them: by the sign and exponent word, then by
// significand, both unsigned. This is not numeric order: -1 (0xbfff) comes after 2 (0x4000).
bool argumentBefore(const TrigTableRow& row, X87Bits key) {
  if (row.argument.signAndExponent != key.signAndExponent)
    return row.argument.signAndExponent < key.signAndExponent;
  return row.argument.significand < key.significand;
}

// The row of the argument in a table sorted by its bits, or null.
template <std::size_t size>
const TrigTableRow* rowOf(const TrigTableRow (&table)[size], SoftExtended argument) {
  const X87Bits key{argument.x87SignAndExponent(), argument.x87Significand()};
  const TrigTableRow* row =
      std::lower_bound(std::begin(table), std::end(table), key, argumentBefore);
  // The search gives the first row not before the key, which may be the end or a later argument,
  // so the end is ruled out before the row is read and then both words must match. As bits are
  // compared, -0 and +0 need separate rows.
  if (row == std::end(table) || row->argument.signAndExponent != key.signAndExponent ||
      row->argument.significand != key.significand)
    return nullptr;
  return row;
}

// Returns unless the build is strict and no permission is alive, so callers must go on to compute
// the result.
void reportMissing([[maybe_unused]] const char* function, [[maybe_unused]] SoftExtended argument) {
#if ORNAMENT_TRIG_TABLE_STRICT
  if (computedTrigAllowed > 0) return;
  std::fprintf(stderr,
               "ornament: %s of the argument 0x%04x:%016llx is missing from "
               "x87/TrigTable.generated.inc; write it again with tools/trig_table on x86-64\n",
               function, unsigned(argument.x87SignAndExponent()),
               static_cast<unsigned long long>(argument.x87Significand()));
  std::abort();
#endif
}
#endif
}  // namespace

AllowComputedTrig::AllowComputedTrig() {
  ++computedTrigAllowed;
}
AllowComputedTrig::~AllowComputedTrig() {
  --computedTrigAllowed;
}

// There is one log at a time: a new one replaces the last, and null turns logging off.
void setTrigArgumentLog(TrigArgumentLog log) {
  argumentLog = log;
}

#if ORNAMENT_SOFT_EXTENDED
namespace {
// Holds software values only; in the checking build SineAndCosine holds checked pairs, which need
// the library's results too.
struct SoftSineAndCosine {
  SoftExtended sin, cos;
};
SoftSineAndCosine softSineAndCosine(SoftExtended angle) {
  if (const TrigTableRow* row = rowOf(kSineAndCosineTable, angle))
    return {fromBits(row->first), fromBits(row->second)};
  reportMissing("the sine and cosine", angle);
  return {correctlyRoundedSine(angle), correctlyRoundedCosine(angle)};
}

SoftExtended softArcTangent(SoftExtended value) {
  // Arc tangent rows carry their result in the first column.
  if (const TrigTableRow* row = rowOf(kArcTangentTable, value)) return fromBits(row->first);
  reportMissing("the arc tangent", value);
  return correctlyRoundedArcTangent(value);
}
}  // namespace

#if ORNAMENT_CHECK_EXTENDED
// The table's results against the library's, as they are taken.
SineAndCosine extendedSineAndCosine(Extended angle) {
  logArgument(TrigFunction::SineAndCosine, angle);
  const SoftSineAndCosine soft = softSineAndCosine(angle.soft());
  // Building each pair compares it at once. A computed result that differs from the library's in
  // its last bit therefore ends the program here, even where computing is permitted.
  return {{soft.sin, sinl(angle.native()), "sine"}, {soft.cos, cosl(angle.native()), "cosine"}};
}

Extended extendedArcTangent(Extended value) {
  logArgument(TrigFunction::ArcTangent, value);
  return {softArcTangent(value.soft()), atanl(value.native()), "arc tangent"};
}
#else
SineAndCosine extendedSineAndCosine(Extended angle) {
  logArgument(TrigFunction::SineAndCosine, angle);
  const SoftSineAndCosine soft = softSineAndCosine(angle);
  return {soft.sin, soft.cos};
}

Extended extendedArcTangent(Extended value) {
  logArgument(TrigFunction::ArcTangent, value);
  return softArcTangent(value);
}
#endif
#else
// Here Extended is long double, so the library's results pass through unchanged.
SineAndCosine extendedSineAndCosine(Extended angle) {
  logArgument(TrigFunction::SineAndCosine, angle);
  return {sinl(angle), cosl(angle)};
}

Extended extendedArcTangent(Extended value) {
  logArgument(TrigFunction::ArcTangent, value);
  return atanl(value);
}
#endif

}  // namespace ornament
