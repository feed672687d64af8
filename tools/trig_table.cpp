// Writes x87/TrigTable.generated.inc: the x86-64 GNU C library's extended sine,
// cosine and arc tangent of every argument the drawing takes, for the
// software build, which has no x87 to ask. The arguments do not depend on
// the keys: a key can only end the drawing early. Run on x86-64 Linux, in
// the native build:
//   build/tools/trig_table > x87/TrigTable.generated.inc
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <utility>

#include "display/Display.h"
#include "display/HeadlessBackend.h"
#include "x87/X87Image.h"
#include "frame/DrawingState.h"
#include "x87/ExtendedTrig.h"
#include "frame/StartUp.h"
#include "ornament/GridDrawer.h"

namespace {
using ornament::Extended;

// The x87's image of a value: sign and exponent word, then significand, in
// the order that sorts the table.
using Bits = std::pair<std::uint16_t, std::uint64_t>;
Bits bitsOf(Extended value) {
  const ornament::SoftExtended soft = ornament::softOf(value);
  return {soft.x87SignAndExponent(), soft.x87Significand()};
}
Extended valueOf(Bits bits) {
  return ornament::nativeOf(ornament::SoftExtended::fromX87(bits.first, bits.second));
}

std::set<Bits> sineArguments, arcTangentArguments;

void note(ornament::TrigFunction function, Extended argument) {
  (function == ornament::TrigFunction::SineAndCosine ? sineArguments : arcTangentArguments)
      .insert(bitsOf(argument));
}

void printRow(Bits argument, Extended first, Extended second) {
  const Bits a = argument, f = bitsOf(first), s = bitsOf(second);
  std::printf("    {{0x%04x, 0x%016llxull}, {0x%04x, 0x%016llxull}, {0x%04x, 0x%016llxull}},\n",
              a.first, static_cast<unsigned long long>(a.second), f.first,
              static_cast<unsigned long long>(f.second), s.first,
              static_cast<unsigned long long>(s.second));
}
}  // namespace

int main() {
  ornament::setTrigArgumentLog(note);
  ornament::HeadlessBackend backend({}, std::nullopt);
  ornament::Display display(backend);
  ornament::DrawingState state;
  ornament::startUp(display, state);
  ornament::GridDrawer scene(display, state);
  scene.drawGridScene();
  ornament::setTrigArgumentLog(nullptr);

  std::printf(
      "// The x86-64 GNU C library's sinl, cosl and atanl of every argument the\n"
      "// drawing takes, as x87 images, sorted by the argument's. Written by\n"
      "// tools/trig_table; do not edit.\n"
      "// clang-format off\n");
  std::printf("constexpr TrigTableRow kSineAndCosineTable[] = {\n");
  for (const Bits& argument : sineArguments)
    printRow(argument, sinl(valueOf(argument)), cosl(valueOf(argument)));
  std::printf("};\nconstexpr TrigTableRow kArcTangentTable[] = {\n");
  for (const Bits& argument : arcTangentArguments) printRow(argument, atanl(valueOf(argument)), 0);
  std::printf("};\n// clang-format on\n");
  return 0;
}
