#pragma once

#include <cstdint>
#include <vector>

#include "display/Screen.h"

namespace ornament {

// A rectangle of page pixels: columns [left, right), rows [top, bottom).
struct PageRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const PageRect&, const PageRect&) = default;
};

// Which pixels of the page have changed since the picture was last drawn.
// Between two pictures the ornament adds a few hundred dots, and the pages
// that playback shows in turn differ in some 4,000 of their 64,000 pixels,
// spread all over the page along the strokes: only those are scaled and
// shown again.
class PageDamage {
 public:
  // Unchanged pixels between two changed ones of a row are taken along when
  // fewer than this: a rectangle more costs more than they do.
  static constexpr int kJoinGapPx = 4;

  PageDamage();

  // Marks the pixels where `after` differs from `before`.
  void noteChange(const Page& before, const Page& after);
  // Everything is to be drawn anew.
  void markAll() { all_ = true; }
  // The picture is up to date again.
  void clear();

  bool none() const { return !all_ && !any_; }
  bool all() const { return all_; }

  // A run of changed pixels in a row, with the small gaps taken along:
  // columns [left, right).
  struct Run {
    int left, right;
    friend bool operator==(const Run&, const Run&) = default;
  };
  // The runs of row y, left to right, appended to `runs` (all of the row's
  // pixels when everything is changed).
  void appendRuns(int y, std::vector<Run>& runs) const;
  // The changed pixels as rectangles that do not overlap, top to bottom: the
  // runs of changed pixels of each row, each lengthened down over the rows
  // below that have a run of the same columns (the whole page, when all is
  // changed, is one rectangle).
  std::vector<PageRect> rects() const;

 private:
  static constexpr int kWordsPerRow = (kScreenWidthPx + 63) / 64;
  // The first changed pixel of row y at x or after it; kScreenWidthPx if none.
  int nextChanged(int y, int x) const;

  bool all_ = true, any_ = false;
  std::vector<std::uint64_t> changed_;    // a bit for each pixel, row by row
  std::vector<std::uint8_t> rowChanged_;  // by row
};

}  // namespace ornament
