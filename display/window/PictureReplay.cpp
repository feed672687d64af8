/*
 * Remembers pages lately seen and, for pairs of them, the pixels that turned the picture of one
 * into that of the other, so that a change scaled once can later be copied. A page must go through
 * see() first, whose id then names it to keep() and replay(). Kept pixels fit only the layout they
 * were scaled for, so PageScaler calls forgetChanges() before it draws a picture whole. The pages
 * stand from least to most recently seen, and a change is dropped as soon as either of its pages
 * is.
 */
#include "display/window/PictureReplay.h"

#include <algorithm>
#include <cstring>

namespace ornament {

namespace {

// A hash of the page's pixels, eight at a time in four lanes, so that a
// page is compared in full only with a kept page that is likely the same.
std::uint64_t fingerprintOf(const Page& page) {
  // Each round reads 32 bytes, so a page of any other size would be read past its end.
  static_assert(sizeof(Page) % 32 == 0);
  std::uint64_t lanes[4] = {1, 2, 3, 4};
  for (std::size_t at = 0; at < page.size(); at += 32) {
    for (int lane = 0; lane < 4; ++lane) {
      std::uint64_t word = 0;
      std::memcpy(&word, &page[at + 8 * static_cast<std::size_t>(lane)], sizeof word);
      lanes[lane] = (lanes[lane] ^ word) * 0x9E3779B97F4A7C15u;
      lanes[lane] ^= lanes[lane] >> 29;
    }
  }
  return lanes[0] ^ (lanes[1] << 1) ^ (lanes[2] << 2) ^ (lanes[3] << 3);
}

}  // namespace

std::size_t PictureReplay::Change::bytes() const {
  return spans.size() * sizeof(SharpScaler::RowSpan) + pixels.size() * sizeof(std::uint32_t) +
         bands.size() * sizeof(SharpScaler::PictureRect);
}

PictureReplay::Sighting PictureReplay::see(const Page& page) {
  const std::uint64_t fingerprint = fingerprintOf(page);
  // The fingerprint only rules pages out; the full comparison decides, so two pages with one
  // fingerprint are still told apart.
  for (auto kept = pages_.begin(); kept != pages_.end(); ++kept)
    if (kept->fingerprint == fingerprint && *kept->page == page) {
      ++kept->times;
      // Moves the page to the end and keeps the others in order: A, B, C becomes A, C, B when B is
      // seen. `kept` then points at another page, hence back() below.
      std::rotate(kept, kept + 1, pages_.end());
      return Sighting{pages_.back().id, true, pages_.back().times, std::nullopt};
    }
  std::unique_ptr<Page> storage;
  std::optional<PageId> forgotten;
  if (pages_.size() == kPagesKept) {
    storage = std::move(pages_.front().page);
    forgotten = pages_.front().id;
    // Must come before the erase, while front() still has the id.
    forget(pages_.front().id);
    pages_.erase(pages_.begin());
  } else {
    storage = std::make_unique<Page>();
  }
  *storage = page;
  pages_.push_back(KeptPage{nextId_++, fingerprint, std::move(storage), 1});
  return Sighting{pages_.back().id, false, 1, forgotten};
}

const Page* PictureReplay::page(PageId id) const {
  for (const KeptPage& kept : pages_)
    if (kept.id == id) return kept.page.get();
  return nullptr;
}

void PictureReplay::keep(PageId from, PageId to, const std::uint32_t* picture, int pitchPx,
                         const std::vector<SharpScaler::RowSpan>& written,
                         const std::vector<SharpScaler::PictureRect>& bands) {
  if (find(from, to) || !page(from) || !page(to)) return;
  std::size_t pixelCount = 0;
  for (const SharpScaler::RowSpan& span : written)
    pixelCount += static_cast<std::size_t>(span.rightPx - span.leftPx);
  // The pixels are still empty here, so bytes() counts only spans and bands, and the limit check
  // adds the pixels itself.
  Change change{from, to, written, {}, bands};
  if (bytesKept_ + change.bytes() + pixelCount * sizeof(std::uint32_t) > kMostBytesKept) return;
  change.pixels.reserve(pixelCount);
  for (const SharpScaler::RowSpan& span : written) {
    const std::uint32_t* row = picture + static_cast<std::ptrdiff_t>(span.yPx) * pitchPx;
    change.pixels.insert(change.pixels.end(), row + span.leftPx, row + span.rightPx);
  }
  bytesKept_ += change.bytes();
  changes_.push_back(std::move(change));
}

const std::vector<SharpScaler::PictureRect>* PictureReplay::replay(PageId from, PageId to,
                                                                   std::uint32_t* picture,
                                                                   int pitchPx) const {
  const Change* change = find(from, to);
  if (!change) return nullptr;
  const std::uint32_t* values = change->pixels.data();
  // Values lie packed in span order: spans of 3 and 5 pixels take values 0 to 2 and 3 to 7.
  // `picture` must already show `from`, as nothing outside the spans is written.
  for (const SharpScaler::RowSpan& span : change->spans) {
    std::uint32_t* __restrict out = picture + static_cast<std::ptrdiff_t>(span.yPx) * pitchPx;
    const std::uint32_t* __restrict in = values;
    // The spans are a few pixels long: copied in the loop itself, as the
    // scaler does, since a call of memcpy costs as much (and in vectors, the
    // values kept being no part of the picture).
    const int widthPx = span.rightPx - span.leftPx;
    out += span.leftPx;
    for (int x = 0; x < widthPx; ++x) out[x] = in[x];
    values += widthPx;
  }
  // Points into changes_, so it holds only until changes are next added or dropped.
  return &change->bands;
}

void PictureReplay::forgetChanges() {
  changes_.clear();
  bytesKept_ = 0;
}

const PictureReplay::Change* PictureReplay::find(PageId from, PageId to) const {
  for (const Change& change : changes_)
    if (change.from == from && change.to == to) return &change;
  return nullptr;
}

void PictureReplay::forget(PageId id) {
  std::erase_if(changes_, [&](const Change& change) {
    const bool involved = change.from == id || change.to == id;
    if (involved) bytesKept_ -= change.bytes();
    return involved;
  });
}

}  // namespace ornament
