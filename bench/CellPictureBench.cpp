// What a terminal frame costs: the finished ornament's pages mapped to
// braille cells, and the bytes that turn one page's cells into the next's, as
// playback shows them, at 160 x 60 in each colour depth. The counter
// bytes_per_frame is what the terminal receives per page (30 pages a second).

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "bench/DrawnPages.h"
#include "display/terminal/CellPicture.h"
#include "display/terminal/CellWriter.h"

namespace {

using namespace ornament;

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

void WritePlaybackFrame(benchmark::State& state) {
  const int columns = 160, rows = 60;
  const auto depth = static_cast<ColourDepth>(state.range(0));
  const TerminalCodes codes = ecma48Codes(depth);
  const CellRect picture{0, 0, columns, rows};
  std::vector<std::vector<Cell>> frames;
  for (const Page& page : finishedPages())
    frames.push_back(pictureCells(page, columns, rows, CellPattern::Braille));
  std::vector<Cell> shown = frames.back();
  std::size_t next = 0, bytes = 0, frameCount = 0;
  for (auto _ : state) {
    const std::string update = cellUpdateBytes(shown, frames[next++ % frames.size()], picture,
                                               CellPattern::Braille, codes);
    bytes += update.size();
    ++frameCount;
  }
  state.SetLabel(depth == ColourDepth::Direct ? "direct colour" : "16 ANSI colours");
  state.counters["bytes_per_frame"] =
      benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(frameCount));
}
BENCHMARK(WritePlaybackFrame)
    ->Arg(static_cast<int>(ColourDepth::Ansi16))
    ->Arg(static_cast<int>(ColourDepth::Direct));

}  // namespace

BENCHMARK_MAIN();
