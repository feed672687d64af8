#include "display/window/WindowLayout.h"

#include <algorithm>

#include "display/Screen.h"

namespace ornament {

namespace {

// The picture's shape on the monitor.
constexpr int kAspectWidth = 4, kAspectHeight = 3;

int ceilDiv(int a, int b) {
  return (a + b - 1) / b;
}
// a * num / den, rounded to nearest (halves up); the operands are small.
int scaleRounded(int a, int num, int den) {
  return (2 * a * num + den) / (2 * den);
}

}  // namespace

bool PictureLayout::exact() const {
  return widthPx == kScreenWidthPx * scaleX && heightPx == kScreenHeightPx * scaleY;
}

PictureLayout layOutWindowPicture(int drawableWidthPx, int drawableHeightPx, int maxTextureWidthPx,
                                  int maxTextureHeightPx) {
  PictureLayout layout;
  if (drawableWidthPx <= 0 || drawableHeightPx <= 0) return layout;
  // Compare the shapes without rounding: wider than 4:3 means bars at the sides.
  if (drawableWidthPx * kAspectHeight >= drawableHeightPx * kAspectWidth) {
    layout.heightPx = drawableHeightPx;
    layout.widthPx =
        std::min(drawableWidthPx, scaleRounded(drawableHeightPx, kAspectWidth, kAspectHeight));
  } else {
    layout.widthPx = drawableWidthPx;
    layout.heightPx =
        std::min(drawableHeightPx, scaleRounded(drawableWidthPx, kAspectHeight, kAspectWidth));
  }
  if (layout.empty()) return PictureLayout{};
  layout.xPx = (drawableWidthPx - layout.widthPx) / 2;
  layout.yPx = (drawableHeightPx - layout.heightPx) / 2;

  layout.scaleX = std::max(1, ceilDiv(layout.widthPx, kScreenWidthPx));
  layout.scaleY = std::max(1, ceilDiv(layout.heightPx, kScreenHeightPx));
  if (maxTextureWidthPx > 0)
    layout.scaleX = std::clamp(maxTextureWidthPx / kScreenWidthPx, 1, layout.scaleX);
  if (maxTextureHeightPx > 0)
    layout.scaleY = std::clamp(maxTextureHeightPx / kScreenHeightPx, 1, layout.scaleY);
  return layout;
}

int initialWindowScale(int desktopWidth, int desktopHeight) {
  // 80 % of the desktop leaves room for panels and the window's frame.
  const int byWidth = desktopWidth * 4 / 5 / (kScreenWidthPx);
  const int byHeight = desktopHeight * 4 / 5 / (kScreenWidthPx * kAspectHeight / kAspectWidth);
  return std::max(1, std::min(byWidth, byHeight));
}

}  // namespace ornament
