#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "display/Screen.h"
#include "display/window/PageDamage.h"
#include "display/window/WindowLayout.h"

namespace ornament {

// The two passes of PictureLayout done at once on the CPU, for a renderer
// that has no GPU behind it: the page blown up by whole numbers with nearest
// neighbour, then brought to the picture's size with linear filtering, each
// pixel sampled at its centre. Every window pixel blends at most two page
// pixels across and two down, so it is computed from the page directly, and
// rows that come from one page row are copied. The result is the picture's
// pixels, 0xAARRGGBB, opaque.
//
// A picture can also be brought up to date in part: where only some page
// pixels changed, only the picture pixels that show them are made again, the
// same as the whole picture would have them.
class SharpScaler {
 public:
  // A rectangle of the picture's pixels, from its top left.
  struct PictureRect {
    int xPx = 0, yPx = 0, widthPx = 0, heightPx = 0;
    bool empty() const { return widthPx <= 0 || heightPx <= 0; }
  };
  // The picture pixels of row yPx from column leftPx to before rightPx.
  struct RowSpan {
    int yPx = 0, leftPx = 0, rightPx = 0;
  };

  // Writes the picture of `layout` for `page` into `pixels`: heightPx rows,
  // each `pitchPx` pixels apart (at least widthPx).
  void scale(const Page& page, const PictureLayout& layout, std::uint32_t* pixels, int pitchPx);

  // Brings the same picture up to date with `page` where `damage` says the
  // page changed since this scaler last made the picture: only the picture
  // pixels that show changed page pixels are made again. With a layout
  // other than the last, the whole picture is made. Gives what was written,
  // as one rectangle for each band of kBandHeightPx page rows that changed;
  // with `written`, also the very spans written, top to bottom and left to
  // right, appended to it.
  std::vector<PictureRect> scaleChanged(const Page& page, const PictureLayout& layout,
                                        const PageDamage& damage, std::uint32_t* pixels,
                                        int pitchPx, std::vector<RowSpan>* written = nullptr);
  static constexpr int kBandHeightPx = 8;

 private:
  // Where a picture pixel takes its colour from, along one axis: page
  // pixels `first` and `second`, the second weighing `weight` / 256.
  struct Sample {
    int first, second, weight;
  };
  static std::vector<Sample> samples(int picturePx, int pagePx, int scale);
  // For each page pixel along an axis, the picture pixels that take from it:
  // from `first[p]` to before `end[p]`.
  struct Reach {
    std::vector<int> first, end;
  };
  static Reach reachOf(const std::vector<Sample>& samples, int pagePx);
  // Whether the layout is new: nothing made for the last one is kept.
  bool prepare(const PictureLayout& layout);

  std::array<std::uint32_t, kColourCount> argb_ = argbByColour();
  static std::array<std::uint32_t, kColourCount> argbByColour();
  PictureLayout prepared_{};
  std::vector<Sample> across_, down_;
  Reach acrossReach_, downReach_;
  // The page rows scaled across where `runs` say, and the picture columns
  // made anew, by page row (left to right, apart).
  using Span = PageDamage::Run;
  void scaleRowAcross(const Page& page, int y, const std::vector<PageDamage::Run>& runs);
  void scaleDown(std::uint32_t* pixels, int pitchPx, std::vector<PictureRect>& bands,
                 std::vector<RowSpan>* written);

  std::vector<std::uint32_t> rows_;  // each page row scaled across
  std::vector<std::vector<Span>> remade_;
  std::vector<PageDamage::Run> runs_;
  std::vector<Span> both_;
};

}  // namespace ornament
