// What one frame of a recording costs before any encoder sees it: a page of
// the finished ornament enlarged, and converted to the video's 4:2:0.

#include <benchmark/benchmark.h>

#include <array>

#include "display/Display.h"
#include "display/HeadlessBackend.h"
#include "frame/Program.h"
#include "ornament/GridDrawer.h"
#include "record/ImageScale.h"
#include "record/Yuv420.h"

namespace {

using namespace ornament;

const Page& finishedPage() {
  static const Page page = [] {
    HeadlessBackend backend({}, RunMoment::time(41 * kTicksPerSecond));
    Display display(backend);
    try {
      runProgram(display, drawOrnament);
    } catch (const PowerOff&) {
    }
    return display.screen().page(1);
  }();
  return page;
}

void ScalePage(benchmark::State& state) {
  const ImageScale scale{int(state.range(0)), true};
  for (auto _ : state) benchmark::DoNotOptimize(scalePage(finishedPage(), scale));
}
BENCHMARK(ScalePage)->Arg(1)->Arg(3)->Arg(8);

void ConvertToYuv420(benchmark::State& state) {
  const IndexedImage image = scalePage(finishedPage(), ImageScale{int(state.range(0)), true});
  for (auto _ : state) benchmark::DoNotOptimize(toYuv420(image));
}
BENCHMARK(ConvertToYuv420)->Arg(1)->Arg(3);

}  // namespace

BENCHMARK_MAIN();
