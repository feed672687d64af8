#pragma once

namespace ornament {

// Where the 320 x 200 picture goes in a window, in the drawable's real pixels.
//
// A PC monitor stretched the 320 x 200 screen to a 4:3 tube, so each pixel was
// 1.2 times as tall as wide. The window keeps that shape: the picture is the
// largest 4:3 rectangle that fits, centred, with black bars beside or above it.
// To keep pixels sharp at any size it is drawn in two passes: the page is
// blown up by whole numbers (nearest neighbour) to an intermediate image at
// least as large as the picture, which is then brought down to the picture's
// size with linear filtering. Each edge between two pixels then blurs into at
// most one pixel of the window, and no pixel is dropped.
struct PictureLayout {
  // The picture's rectangle in drawable pixels; empty (0 x 0) when the
  // drawable has no room at all, e.g. while minimised.
  int xPx = 0, yPx = 0, widthPx = 0, heightPx = 0;
  // The whole-number factors of the intermediate image: it is
  // 320 * scaleX by 200 * scaleY pixels.
  int scaleX = 1, scaleY = 1;

  bool empty() const { return widthPx <= 0 || heightPx <= 0; }
  // True when the intermediate image is exactly the picture, so the second
  // pass would copy it unchanged.
  bool exact() const;
  friend bool operator==(const PictureLayout&, const PictureLayout&) = default;
};

// Lays the picture out in a drawable of the given size. The intermediate
// image is kept within the renderer's largest texture (0: no limit).
PictureLayout layOutWindowPicture(int drawableWidthPx, int drawableHeightPx,
                                  int maxTextureWidthPx = 0, int maxTextureHeightPx = 0);

// The window's size at start, as a whole multiple of 320 x 240 (the 4:3 shape
// of the picture): the largest that takes no more than about 80 % of the
// usable desktop in each direction, and at least 1.
int initialWindowScale(int desktopWidth, int desktopHeight);

}  // namespace ornament
