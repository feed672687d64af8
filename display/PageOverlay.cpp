/*
 * Merges a range of pages with colour 0 as transparent; when first exceeds last, the result is all
 * zero.
 */
#include "display/PageOverlay.h"

namespace ornament {

Page overlayPages(const Screen& screen, int first, int last) {
  Page overlay{};
  for (int page = first; page <= last; ++page) {
    const Page& dots = screen.page(page);
    for (std::size_t i = 0; i < overlay.size(); ++i)
      if (dots[i] != 0) overlay[i] = dots[i];
  }
  return overlay;
}

}  // namespace ornament
