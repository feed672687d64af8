// What a terminal frame costs the machine: the finished ornament's pages
// mapped to braille cells, and the plan of which cells to write.

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "display/terminal/CellPicture.h"
#include "ornament/HeadlessRun.h"

namespace {

using namespace ornament;

// Pages 1..6 of the finished ornament, as playback shows them.
const std::array<Page, 6>& finishedPages() {
  static const std::array<Page, 6> pages = playbackPagesAt(41 * kTicksPerSecond);
  return pages;
}

void MapPageToCells(benchmark::State& state) {
  const int columns = static_cast<int>(state.range(0)), rows = columns * 3 / 8;
  const auto& pages = finishedPages();
  std::size_t page = 0;
  for (auto _ : state) {
    auto cells = pictureCells(pages[page++ % 6], columns, rows, CellPattern::Braille);
    benchmark::DoNotOptimize(cells.data());
  }
}
BENCHMARK(MapPageToCells)->Arg(80)->Arg(160)->Arg(320);

void PlanPlaybackFrame(benchmark::State& state) {
  const int columns = 160, rows = 60;
  std::vector<std::vector<Cell>> frames;
  for (const Page& page : finishedPages())
    frames.push_back(pictureCells(page, columns, rows, CellPattern::Braille));
  std::vector<Cell> shown(frames[0].size());
  std::size_t next = 0, written = 0, frameCount = 0;
  for (auto _ : state) {
    std::vector<Cell> wanted = frames[next++ % frames.size()];
    written += planCellUpdate(shown, wanted, columns).size();
    ++frameCount;
    shown = std::move(wanted);
  }
  state.counters["cells_written_per_frame"] =
      benchmark::Counter(static_cast<double>(written) / static_cast<double>(frameCount));
}
BENCHMARK(PlanPlaybackFrame);

}  // namespace

BENCHMARK_MAIN();
