// What one frame of a recording costs before any encoder sees it: a page of
// the finished ornament enlarged, and converted to the video's 4:2:0.

#include <benchmark/benchmark.h>

#include <array>

#include "bench/DrawnPages.h"
#include "record/ImageScale.h"
#include "record/Yuv420.h"

namespace {

using namespace ornament;

const Page& finishedPage() {
  return finishedPages()[0];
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
