#include "display/window/PageDamage.h"

#include <algorithm>
#include <cstring>

namespace ornament {

PageDamage::PageDamage()
    : changed_(static_cast<std::size_t>(kScreenWidthPx) * kScreenHeightPx),
      rowChanged_(kScreenHeightPx) {}

void PageDamage::clear() {
  if (any_) {
    std::fill(changed_.begin(), changed_.end(), 0);
    std::fill(rowChanged_.begin(), rowChanged_.end(), 0);
  }
  all_ = any_ = false;
}

void PageDamage::noteChange(const Page& before, const Page& after) {
  if (all_) return;
  for (int y = 0; y < kScreenHeightPx; ++y) {
    const std::size_t start = static_cast<std::size_t>(y) * kScreenWidthPx;
    // Most rows are alike: one comparison of the whole row settles them.
    if (std::memcmp(&before[start], &after[start], kScreenWidthPx) == 0) continue;
    std::uint8_t* changed = &changed_[start];
    for (int x = 0; x < kScreenWidthPx; ++x) changed[x] |= before[start + x] != after[start + x];
    rowChanged_[y] = 1;
    any_ = true;
  }
}

std::vector<PageRect> PageDamage::rects() const {
  if (all_) return {PageRect{0, 0, kScreenWidthPx, kScreenHeightPx}};
  std::vector<PageRect> result;
  // The rectangles that reach down to the row above: a run of this row with
  // the same columns lengthens one of them.
  std::vector<std::size_t> open, stillOpen;  // left to right
  for (int y = 0; y < kScreenHeightPx; ++y) {
    stillOpen.clear();
    std::size_t next = 0;  // the first of `open` that may match a run from here on
    const std::uint8_t* changed = &changed_[static_cast<std::size_t>(y) * kScreenWidthPx];
    for (int x = 0; rowChanged_[y] && x < kScreenWidthPx;) {
      const void* found = std::memchr(changed + x, 1, static_cast<std::size_t>(kScreenWidthPx - x));
      if (!found) break;
      x = static_cast<int>(static_cast<const std::uint8_t*>(found) - changed);
      const int first = x;
      int end = x + 1;  // past the last changed pixel of the run
      for (x = end; x < kScreenWidthPx && x - end < kJoinGapPx; ++x)
        if (changed[x]) end = x + 1;
      x = end;
      while (next < open.size() && result[open[next]].left < first) ++next;
      if (next < open.size() && result[open[next]].left == first &&
          result[open[next]].right == end) {
        result[open[next]].bottom = y + 1;
        stillOpen.push_back(open[next++]);
      } else {
        stillOpen.push_back(result.size());
        result.push_back(PageRect{first, y, end, y + 1});
      }
    }
    open.swap(stillOpen);
  }
  return result;
}

}  // namespace ornament
