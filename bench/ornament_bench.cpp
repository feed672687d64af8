// How fast the program computes, with no screen to wait for.

#include <benchmark/benchmark.h>

#include <array>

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

// What ornament-record --key '#16912:esc' runs: the whole drawing, then Esc
// at the first playback poll; then every page is read, as for --pages.
void BM_FullHeadlessRun(benchmark::State& bench) {
  for (auto _ : bench) {
    HeadlessBackend backend({{RunMoment::poll(16912), keys::kEscape}}, std::nullopt);
    Display display(backend);
    benchmark::DoNotOptimize(runProgram(display, drawOrnament));
    for (int page = 0; page < kPageCount; ++page)
      benchmark::DoNotOptimize(display.screen().page(page).data());
  }
}
BENCHMARK(BM_FullHeadlessRun)->Unit(benchmark::kMillisecond);

// The drawing's page copy path: page p is copied onto the visible page 0,
// then a batch of dots (a spoke pass: 12) goes onto p, and the next copy
// comes before anyone looks at page 0. `read` says whether a screen looks at
// page 0 after every copy all the same, as a window may.
constexpr int kDotsPerBatch = 12;

void drawingCopies(benchmark::State& bench, bool read) {
  HeadlessBackend backend({}, std::nullopt);
  Display display(backend);
  display.setScreenPages(1, 0);
  int page = 1, dot = 0;
  for (auto _ : bench) {
    display.setScreenPages(page, 0);
    display.copyPage(page, 0);
    if (read) benchmark::DoNotOptimize(display.screen().visiblePixels().data());
    for (int i = 0; i < kDotsPerBatch; ++i, dot = (dot + 97) % 64000)
      display.plotPoint(float(dot % kScreenWidthPx), float(dot / kScreenWidthPx), 9 + i % 4);
    page = page % 6 + 1;
  }
  bench.SetItemsProcessed(bench.iterations());
}
void BM_DrawingPageCopy(benchmark::State& bench) {
  drawingCopies(bench, false);
}
BENCHMARK(BM_DrawingPageCopy);
void BM_DrawingPageCopyShown(benchmark::State& bench) {
  drawingCopies(bench, true);
}
BENCHMARK(BM_DrawingPageCopyShown);

// The yardstick for the two above: the same copies and dots on plain pages,
// each copy made at once.
void BM_PlainPageCopy(benchmark::State& bench) {
  static std::array<Page, kPageCount> pages{};
  int page = 1, dot = 0;
  for (auto _ : bench) {
    pages[0] = pages[page];
    benchmark::DoNotOptimize(pages[0].data());
    for (int i = 0; i < kDotsPerBatch; ++i, dot = (dot + 97) % 64000)
      pages[page][dot] = static_cast<std::uint8_t>(9 + i % 4);
    benchmark::ClobberMemory();
    page = page % 6 + 1;
  }
  bench.SetItemsProcessed(bench.iterations());
}
BENCHMARK(BM_PlainPageCopy);

// Playback's copies: pages 1..6 in turn onto page 0, nothing drawn between.
void BM_PlaybackPageCopy(benchmark::State& bench) {
  HeadlessBackend backend({}, std::nullopt);
  Display display(backend);
  display.setScreenPages(1, 0);
  int page = 1;
  for (auto _ : bench) {
    display.copyPage(page, 0);
    if (bench.range(0)) benchmark::DoNotOptimize(display.screen().visiblePixels().data());
    page = page % 6 + 1;
  }
  bench.SetItemsProcessed(bench.iterations());
}
BENCHMARK(BM_PlaybackPageCopy)->ArgName("shown")->Arg(0)->Arg(1);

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
