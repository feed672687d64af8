#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace ornament {

inline constexpr int kScreenWidthPx = 320;
inline constexpr int kScreenHeightPx = 200;
inline constexpr int kPageCount = 8;

// One video page: a colour index (0..15) per pixel, row by row from the top.
using Page = std::array<std::uint8_t, kScreenWidthPx * kScreenHeightPx>;

// The eight video pages. A page copy is only noted, not made, until someone
// reads its destination: while the drawing runs, the page just copied onto
// the visible page is overwritten by the next copy long before anybody looks
// at it, so most of the 64,000-byte copies would be wasted. Until then the
// destination reads as the source did at the moment of the copy, because
// every pixel drawn onto the source since is logged with the colour it had.
// Every page therefore reads exactly as if each copy had been made at once.
class PageSet {
 public:
  PageSet() = default;
  PageSet(const PageSet&) = delete;
  PageSet& operator=(const PageSet&) = delete;

  // Makes a noted copy whose destination this is before handing the page out.
  // Logically const: the page reads the same either way.
  const Page& read(int page) const;

  void setPixel(int page, int index, std::uint8_t colour) {
    std::uint8_t& pixel = pages_[page][index];
    if (page == copySource_) {
      // The destination must still read the colour the source had when the
      // copy was noted.
      if (pixel != colour) keepForCopy(index, pixel);
    } else if (page == copyDestination_) {
      makeNotedCopy();
    }
    pixel = colour;
  }
  void fill(int page, std::uint8_t colour);
  void fillAll(std::uint8_t colour);
  // destination becomes a copy of source; a copy onto itself changes nothing.
  void copy(int source, int destination);

  // Beyond this many logged pixels the copy is made after all: by then the
  // log would cost more than the copy saves.
  static constexpr std::size_t kMaxLoggedPixels = 4096;

 private:
  struct LoggedPixel {
    std::uint16_t index;
    std::uint8_t colourAtCopy;
  };

  void keepForCopy(int index, std::uint8_t colourAtCopy);
  void makeNotedCopy() const;
  void forgetNotedCopy() const;

  // On the heap: half a megabyte would not fit on a small stack (ulimit -s),
  // where a Display is often made.
  mutable std::vector<Page> pages_ = std::vector<Page>(kPageCount);
  // The copy that has been noted but not made yet; -1 when there is none.
  mutable int copySource_ = -1, copyDestination_ = -1;
  mutable std::vector<LoggedPixel> sourceLog_;
};

}  // namespace ornament
