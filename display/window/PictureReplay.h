#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "display/Screen.h"
#include "display/window/SharpScaler.h"

namespace ornament {

// Playback shows the same six pages again and again, each after the same
// other: the picture of a page differs from that of the page before it in
// the same pixels every time round, some 120,000 of a 1440 x 1080 picture.
// The first time round they are scaled as any change is (see SharpScaler);
// kept here, they are only copied after that, which costs a fraction of it.
//
// Holds the last kPagesKept different pages seen, each under a number of its
// own, and, for pairs of them, the change from the picture of the first to
// that of the second: the spans of picture pixels that the scaler wrote, with
// their values, and the bands they lie in. The pictures are of one layout
// and pitch; forgetChanges starts anew for another.
class PictureReplay {
 public:
  using PageId = std::uint64_t;

  static constexpr std::size_t kPagesKept = 8;  // two at least
  // A bound on the memory that kept changes take: past it, none is kept.
  static constexpr std::size_t kMostBytesKept = std::size_t{48} << 20;

  struct Sighting {
    PageId id;
    bool again;                       // the page was among those kept
    int times;                        // how often it was seen since it is kept, this time too
    std::optional<PageId> forgotten;  // the page forgotten to keep it
  };
  // The number of `page`: that of the same page kept, or a new one, under
  // which it is kept from now on (the page seen longest ago is then
  // forgotten, with every change from or to it; never the one seen last).
  Sighting see(const Page& page);
  // The page kept under `id`; null when it is forgotten.
  const Page* page(PageId id) const;

  // Keeps the change from the picture of page `from` to that of page `to`:
  // the spans `written` of `picture`, with the values they have now, and
  // `bands`, which hold them. `picture` must have just been made from the
  // picture of `from` by writing those spans.
  void keep(PageId from, PageId to, const std::uint32_t* picture, int pitchPx,
            const std::vector<SharpScaler::RowSpan>& written,
            const std::vector<SharpScaler::PictureRect>& bands);
  // Makes `picture`, which is the picture of page `from`, that of page
  // `to`, if that change is kept; gives its bands then, null otherwise.
  const std::vector<SharpScaler::PictureRect>* replay(PageId from, PageId to,
                                                      std::uint32_t* picture, int pitchPx) const;
  // The pictures are no longer of the layout or pitch the changes were
  // kept for. The pages stay.
  void forgetChanges();

 private:
  struct KeptPage {
    PageId id;
    std::uint64_t fingerprint;
    std::unique_ptr<Page> page;
    int times;
  };
  struct Change {
    PageId from, to;
    std::vector<SharpScaler::RowSpan> spans;
    std::vector<std::uint32_t> pixels;  // the spans' values, one after another
    std::vector<SharpScaler::PictureRect> bands;
    std::size_t bytes() const;
  };
  const Change* find(PageId from, PageId to) const;
  void forget(PageId id);

  std::vector<KeptPage> pages_;  // the one seen longest ago first
  std::vector<Change> changes_;
  PageId nextId_ = 1;
  std::size_t bytesKept_ = 0;
};

}  // namespace ornament
