// What a terminal frame costs: the finished ornament's pages mapped to
// braille cells, and the bytes that turn one page's cells into the next's, as
// playback shows them, at 160 x 60 in each colour depth. The counter
// bytes_per_frame is what the terminal receives per page, bytes_per_second
// the same at playback's 30 pages a second; beside it, its yardstick,
// glyph_bytes_per_second: the characters of the changed cells alone, which
// every way of writing the frames must send.

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "bench/DrawnPages.h"
#include "display/terminal/CellPicture.h"
#include "display/terminal/CellWriter.h"

namespace {

using namespace ornament;

constexpr double kPagesPerSecond = 30;  // playback's default pace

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
  std::size_t glyphBytes = 0;  // over one cycle of the six pages
  for (std::size_t f = 0; f < frames.size(); ++f) {
    const std::vector<Cell>& before = frames[(f + frames.size() - 1) % frames.size()];
    for (std::size_t i = 0; i < before.size(); ++i) {
      const Cell& want = frames[f][i];
      if (before[i].dots != want.dots || (want.dots != 0 && before[i].colour != want.colour))
        glyphBytes += cellBytes(want, CellPattern::Braille).size();
    }
  }
  std::vector<Cell> shown = frames.back();
  std::size_t next = 0, bytes = 0, frameCount = 0;
  for (auto _ : state) {
    const std::string update = cellUpdateBytes(shown, frames[next++ % frames.size()], picture,
                                               CellPattern::Braille, codes);
    bytes += update.size();
    ++frameCount;
  }
  state.SetLabel(depth == ColourDepth::Direct ? "direct colour" : "16 ANSI colours");
  const double perFrame = static_cast<double>(bytes) / static_cast<double>(frameCount);
  state.counters["bytes_per_frame"] = benchmark::Counter(perFrame);
  state.counters["bytes_per_second"] = benchmark::Counter(perFrame * kPagesPerSecond);
  state.counters["glyph_bytes_per_second"] = benchmark::Counter(
      static_cast<double>(glyphBytes) / static_cast<double>(frames.size()) * kPagesPerSecond);
}
BENCHMARK(WritePlaybackFrame)
    ->Arg(static_cast<int>(ColourDepth::Ansi16))
    ->Arg(static_cast<int>(ColourDepth::Direct));

}  // namespace

BENCHMARK_MAIN();
