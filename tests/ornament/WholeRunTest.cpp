// The whole run, checked where its shortcuts could change what it does.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frame/Program.h"
#include "frame/StartUp.h"
#include "ornament/GridDrawer.h"
#include "record/TraceWriter.h"
#include "tests/TestSupport.h"

namespace ornament {
namespace {

using testing::keysAtPoll;

#if !ORNAMENT_SOFT_EXTENDED
bool sameBits(Extended a, Extended b) {
  return std::memcmp(&a, &b, 10) == 0;
}

// Every sine and cosine a drawer remembers over the whole drawing is the one
// the library gives for that argument, and the tables held every argument.
TEST(WholeRun, RememberedSinesAndCosinesAreTheLibrarys) {
  testing::Machine m;
  DrawingState state;
  startUp(m.display, state);
  GridDrawer scene(m.display, state);
  scene.drawGridScene();
  std::size_t checked = 0;
  for (const RememberedTrig* trig : {&scene.strokes().trig(), &scene.rosettes().trig()}) {
    std::size_t remembered = 0;
    trig->forEachRemembered([&](Extended angle, RememberedTrig::SineAndCosine values) {
      ++remembered;
      EXPECT_TRUE(sameBits(values.sin, sinl(angle))) << "sin " << angle;
      EXPECT_TRUE(sameBits(values.cos, cosl(angle))) << "cos " << angle;
    });
    EXPECT_LT(remembered, RememberedTrig::kMaxRemembered);
    checked += remembered;
  }
  // A few hundred distinct arguments stand behind the half million calls.
  EXPECT_GT(checked, 100u);
}
#endif

// FNV-1a, 64 bits: enough to tell two traces apart.
std::uint64_t digest(const char* bytes, std::size_t size) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (std::size_t i = 0; i < size; ++i) {
    hash ^= static_cast<unsigned char>(bytes[i]);
    hash *= 0x100000001b3ull;
  }
  return hash;
}

// The trace of the whole drawing and the first playback poll, which reads
// Esc: every event and every dot as the recorder wrote them when each page
// copy was made at once and every sine was asked of the library (its
// 6,650,448 bytes in 222,319 lines, digested).
TEST(WholeRun, TraceIsTheOneWrittenBeforeTheShortcuts) {
  constexpr std::uint64_t kStoredDigest = 0x03833e659cd2a343ull;
  char* bytes = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&bytes, &size);
  ASSERT_NE(out, nullptr);
  {
    HeadlessBackend backend(keysAtPoll(16912, {keys::kEscape}), std::nullopt);
    Display display(backend);
    TraceWriter trace(out);
    display.setObserver(&trace);
    EXPECT_EQ(runProgram(display, drawOrnament), 0);
  }
  std::fclose(out);
  EXPECT_EQ(size, 6650448u);
  EXPECT_EQ(digest(bytes, size), kStoredDigest);
  std::free(bytes);
}

}  // namespace
}  // namespace ornament
