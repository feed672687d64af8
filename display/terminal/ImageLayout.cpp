#include "display/terminal/ImageLayout.h"

#include "display/PageSet.h"

namespace ornament {

namespace {

// Down over across, as the monitor's pixel shape would have it: 6 / 5.
constexpr int kShapeDown = 6, kShapeAcross = 5;

// How far the factors' shape is from the monitor's, in a measure that only
// orders: 0 for 5:6, larger the further either way.
long shapeError(int scaleX, int scaleY) {
  const long exact = long(kShapeDown) * scaleX, given = long(kShapeAcross) * scaleY;
  return exact > given ? (exact - given) * kShapeAcross : (given - exact) * kShapeDown;
}

int ceilDiv(int a, int b) {
  return (a + b - 1) / b;
}

}  // namespace

ImagePlacement layOutImage(int columns, int rows, CellSizePx cell) {
  ImagePlacement best;
  const int usableRows = rows - 1;
  if (!cell.known() || columns <= 0 || usableRows <= 0) return best;
  const int widthPx = columns * cell.width, heightPx = usableRows * cell.height;
  const int mostX = widthPx / kScreenWidthPx, mostY = heightPx / kScreenHeightPx;
  long bestArea = 0, bestError = 0;
  // The picture may be no flatter than the page's own 16:10 and no taller
  // than 4:3 by a quarter: within that, the largest wins, then the truest.
  for (int scaleX = 1; scaleX <= mostX; ++scaleX) {
    for (int scaleY = scaleX; scaleY <= mostY && 4 * scaleY <= 5 * scaleX; ++scaleY) {
      const long area = long(scaleX) * scaleY;
      const long error = shapeError(scaleX, scaleY);
      if (area > bestArea || (area == bestArea && error < bestError)) {
        bestArea = area;
        bestError = error;
        best.scaleX = scaleX;
        best.scaleY = scaleY;
      }
    }
  }
  if (!best.fits()) return best;
  best.widthPx = kScreenWidthPx * best.scaleX;
  best.heightPx = kScreenHeightPx * best.scaleY;
  best.column = (columns - ceilDiv(best.widthPx, cell.width)) / 2;
  best.row = (usableRows - ceilDiv(best.heightPx, cell.height)) / 2;
  return best;
}

}  // namespace ornament
