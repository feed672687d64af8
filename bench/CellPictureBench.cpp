// What a terminal frame costs: the finished ornament's pages mapped to
// braille cells, and the bytes that turn one page's cells into the next's, as
// playback shows them, at 160 x 60 in each colour depth. The counter
// bytes_per_frame is what the terminal receives per page, bytes_per_second
// the same at playback's 30 pages a second; beside it, its yardstick,
// glyph_bytes_per_second: the characters of the changed cells alone, which
// every way of writing the frames must send, and floor_bytes_per_second, the
// least that any order of writing can send with the moves the codes offer
// (cursor positioning and cursor forward) even if colour cost nothing.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <vector>

#include "bench/DrawnPages.h"
#include "display/terminal/CellPicture.h"
#include "display/terminal/CellWriter.h"

namespace {

using namespace ornament;

constexpr double kPagesPerSecond = 30;  // playback's default pace

bool changed(const Cell& before, const Cell& after) {
  return before.dots != after.dots || (after.dots != 0 && before.colour != after.colour);
}

// The least bytes that turn `before` into `after` with the codes' moves,
// colours aside. With only cursor positioning and cursor forward, a row's
// first changed cell takes at least a positioning, and every later run of
// changed cells at least the cheaper of moving over the gap before it and
// rewriting the cells of that gap as they show, whatever order the cells
// are written in: the cursor reaches a cell only from its left or by
// positioning, which costs more than moving forward.
std::size_t floorBytes(const std::vector<Cell>& before, const std::vector<Cell>& after,
                       const CellRect& picture, const TerminalCodes& codes) {
  std::size_t bytes = 0;
  for (int row = 0; row < picture.rows; ++row) {
    const std::size_t start = std::size_t(row) * picture.columns;
    int last = -1;  // the row's last changed cell so far
    for (int column = 0; column < picture.columns; ++column) {
      const std::size_t i = start + column;
      if (!changed(before[i], after[i])) continue;
      bytes += cellBytes(after[i], CellPattern::Braille).size();
      if (last < 0) {
        bytes += codes.cursorTo(row, column).size();
      } else if (column > last + 1) {
        std::size_t rewrite = 0;
        for (int gap = last + 1; gap < column; ++gap)
          rewrite += cellBytes(before[start + gap], CellPattern::Braille).size();
        bytes += std::min(rewrite, codes.cursorRight(column - last - 1).size());
      }
      last = column;
    }
  }
  return bytes;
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

void WritePlaybackFrame(benchmark::State& state) {
  const int columns = 160, rows = 60;
  const auto depth = static_cast<ColourDepth>(state.range(0));
  const TerminalCodes codes = ecma48Codes(depth);
  const CellRect picture{0, 0, columns, rows};
  std::vector<std::vector<Cell>> frames;
  for (const Page& page : finishedPages())
    frames.push_back(pictureCells(page, columns, rows, CellPattern::Braille));
  std::size_t glyphBytes = 0, leastBytes = 0;  // over one cycle of the six pages
  for (std::size_t f = 0; f < frames.size(); ++f) {
    const std::vector<Cell>& before = frames[(f + frames.size() - 1) % frames.size()];
    for (std::size_t i = 0; i < before.size(); ++i)
      if (changed(before[i], frames[f][i]))
        glyphBytes += cellBytes(frames[f][i], CellPattern::Braille).size();
    leastBytes += floorBytes(before, frames[f], picture, codes);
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
  const auto perSecond = [&](std::size_t cycleBytes) {
    return benchmark::Counter(static_cast<double>(cycleBytes) / static_cast<double>(frames.size()) *
                              kPagesPerSecond);
  };
  state.counters["glyph_bytes_per_second"] = perSecond(glyphBytes);
  state.counters["floor_bytes_per_second"] = perSecond(leastBytes);
}
BENCHMARK(WritePlaybackFrame)
    ->Arg(static_cast<int>(ColourDepth::Ansi16))
    ->Arg(static_cast<int>(ColourDepth::Direct));

}  // namespace

BENCHMARK_MAIN();
