#include "ornament/GridDrawer.h"

#include "x87/Arithmetic.h"

namespace ornament {

void GridDrawer::drawGridScene() {
  DrawingState& s = state_;
  s.tileSize = 150;
  s.rosetteRadius = float(ext(s.tileSize) / 2);
  f_.gridOriginX = float(ext(s.tileSize) / 2);
  f_.gridOriginY = float(ext(s.tileSize) / 2);
  f_.gridLastIndex = float(600 / (ext(s.tileSize) * 2));
  s.tileX = f_.gridOriginX;
  s.tileY = f_.gridOriginY;
  countedLoop(f_.gridRow, 0, f_.gridLastIndex, 1, [&] {
    countedLoop(f_.gridColumn, 0, f_.gridLastIndex, 1, [&] {
      drawTileMotif();
      s.tileX = float(2 * ext(s.tileSize) + s.tileX);
    });
    s.tileX = f_.gridOriginX;
    s.tileY = float(2 * ext(s.tileSize) + s.tileY);
  });
}

void GridDrawer::drawTileMotif() {
  DrawingState& s = state_;
  f_.savedTileX = s.tileX;
  f_.savedTileY = s.tileY;
  drawCrossUnit();
  s.tileX = float(ext(s.tileX) + s.tileSize);
  s.tileY = float(ext(s.tileY) + s.tileSize);
  drawCrossUnit();
  // The second unit's centre rosette once more, from the centre it left.
  rosettes_.drawRosette();
  s.tileX = f_.savedTileX;
  s.tileY = f_.savedTileY;
}

void GridDrawer::drawCrossUnit() {
  DrawingState& s = state_;
  const float cx = s.tileX, cy = s.tileY, size = s.tileSize;
  // Upper and lower arms, drawn outwards from the centre.
  s.strokeX1 = cx;
  s.strokeY1 = cy;
  s.strokeX2 = cx;
  s.strokeY2 = float(ext(cy) + size);
  strokes_.drawStroke();
  s.strokeX1 = cx;
  s.strokeY1 = cy;
  s.strokeX2 = cx;
  s.strokeY2 = float(ext(cy) - size);
  strokes_.drawStroke();
  // Right arm, drawn inwards, with a rosette at each of its ends.
  s.strokeX2 = cx;
  s.strokeY2 = cy;
  s.strokeY1 = cy;
  s.strokeX1 = float(ext(cx) + size);
  s.rosetteX = s.strokeX1;
  s.rosetteY = s.strokeY1;
  rosettes_.drawRosette();
  s.rosetteX = s.strokeX2;
  s.rosetteY = s.strokeY2;
  rosettes_.drawRosette();
  strokes_.drawStroke();
  // Left arm, drawn inwards; strokeY1 still holds cy from the right arm.
  s.strokeX2 = cx;
  s.strokeY2 = cy;
  s.strokeX1 = float(ext(cx) - size);
  strokes_.drawStroke();
}

void drawOrnament(Display& display, DrawingState& state) {
  GridDrawer scene(display, state);
  scene.drawGridScene();
}

}  // namespace ornament
