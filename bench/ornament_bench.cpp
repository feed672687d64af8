// How fast the program computes, with no screen to wait for.

#include <benchmark/benchmark.h>

#include "display/HeadlessBackend.h"
#include "frame/Playback.h"
#include "frame/Program.h"
#include "frame/StartUp.h"
#include "ornament/GridDrawer.h"

namespace ornament {
namespace {

// The whole drawing: 16,911 frames and 171,576 dots.
void BM_WholeOrnament(benchmark::State& bench) {
  for (auto _ : bench) {
    HeadlessBackend backend({}, std::nullopt);
    Display display(backend);
    DrawingState state;
    startUp(display, state);
    drawOrnament(display, state);
    benchmark::DoNotOptimize(display.screen().page(1).data());
  }
}
BENCHMARK(BM_WholeOrnament)->Unit(benchmark::kMillisecond);

void BM_PlotPoint(benchmark::State& bench) {
  HeadlessBackend backend({}, std::nullopt);
  Display display(backend);
  DrawingState state;
  startUp(display, state);
  float x = 0;
  for (auto _ : bench) {
    display.plotPoint(x, 200, 9);
    x = x > 600 ? 0 : x + 0.37f;
  }
}
BENCHMARK(BM_PlotPoint);

// The longest pause counted in full: 2^24 single-precision decrements.
void BM_LongestCountdown(benchmark::State& bench) {
  for (auto _ : bench) benchmark::DoNotOptimize(countdownSteps(16777216.0f));
}
BENCHMARK(BM_LongestCountdown)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ornament
