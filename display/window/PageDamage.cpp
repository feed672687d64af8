#include "display/window/PageDamage.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace ornament {

namespace {

// One bit for each byte of `word` that is not zero, the lowest byte's lowest.
std::uint64_t nonZeroBytes(std::uint64_t word) {
  word |= word >> 4;
  word |= word >> 2;
  word |= word >> 1;
  word &= 0x0101010101010101u;
  return (word * 0x0102040810204080u) >> 56;
}

// Eight pixels as one word, the first in the lowest byte (one load, where
// the machine is little-endian).
std::uint64_t littleEndian(const std::uint8_t* pixels) {
  std::uint64_t word = 0;
  std::memcpy(&word, pixels, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

}  // namespace

PageDamage::PageDamage()
    : changed_(static_cast<std::size_t>(kWordsPerRow) * kScreenHeightPx),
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
    std::uint64_t* bits = &changed_[static_cast<std::size_t>(y) * kWordsPerRow];
    for (int chunk = 0; chunk < kScreenWidthPx / 8; ++chunk) {
      const std::size_t at = start + static_cast<std::size_t>(chunk) * 8;
      const std::uint64_t a = littleEndian(&before[at]), b = littleEndian(&after[at]);
      if (a != b) bits[chunk / 8] |= nonZeroBytes(a ^ b) << (chunk % 8 * 8);
    }
    rowChanged_[y] = 1;
    any_ = true;
  }
}

int PageDamage::nextChanged(int y, int x) const {
  const std::uint64_t* bits = &changed_[static_cast<std::size_t>(y) * kWordsPerRow];
  for (int word = x / 64; word < kWordsPerRow && x < kScreenWidthPx; ++word, x = word * 64) {
    const std::uint64_t left = bits[word] >> (x % 64);
    if (left) return x + std::countr_zero(left);
  }
  return kScreenWidthPx;
}

void PageDamage::appendRuns(int y, std::vector<Run>& runs) const {
  if (all_) {
    runs.push_back(Run{0, kScreenWidthPx});
    return;
  }
  if (!rowChanged_[y]) return;
  for (int x = nextChanged(y, 0); x < kScreenWidthPx;) {
    const int first = x;
    int end = x + 1;  // past the last changed pixel of the run
    for (int next = nextChanged(y, end); next < kScreenWidthPx && next - end < kJoinGapPx;
         next = nextChanged(y, end))
      end = next + 1;
    runs.push_back(Run{first, end});
    x = nextChanged(y, end);
  }
}

std::vector<PageRect> PageDamage::rects() const {
  if (all_) return {PageRect{0, 0, kScreenWidthPx, kScreenHeightPx}};
  std::vector<PageRect> result;
  // The rectangles that reach down to the row above: a run of this row with
  // the same columns lengthens one of them.
  std::vector<std::size_t> open, stillOpen;  // left to right
  std::vector<Run> runs;
  for (int y = 0; y < kScreenHeightPx; ++y) {
    stillOpen.clear();
    runs.clear();
    appendRuns(y, runs);
    std::size_t next = 0;  // the first of `open` that may match a run from here on
    for (const Run& run : runs) {
      while (next < open.size() && result[open[next]].left < run.left) ++next;
      if (next < open.size() && result[open[next]].left == run.left &&
          result[open[next]].right == run.right) {
        result[open[next]].bottom = y + 1;
        stillOpen.push_back(open[next++]);
      } else {
        stillOpen.push_back(result.size());
        result.push_back(PageRect{run.left, y, run.right, y + 1});
      }
    }
    open.swap(stillOpen);
  }
  return result;
}

}  // namespace ornament
