#pragma once

#include "display/Display.h"
#include "frame/DrawingState.h"
#include "ornament/RosetteDrawer.h"
#include "ornament/StrokeDrawer.h"

namespace ornament {

// Lays out the ornament: a 3 x 3 grid of tile motifs, 300 units apart from
// (75, 75). A motif is two cross units, four strokes about a centre with a
// rosette at the centre and one at the end of the right arm, the second unit
// a tile up and to the right, whose centre rosette is drawn once more.
class GridDrawer {
 public:
  GridDrawer(Display& display, DrawingState& state)
      : state_(state), strokes_(display, state), rosettes_(display, state) {}

  // Draws the whole grid and returns; Enter leaves it through DrawingAbandoned.
  void drawGridScene();
  void drawTileMotif();
  void drawCrossUnit();

  const StrokeDrawer& strokes() const { return strokes_; }
  const RosetteDrawer& rosettes() const { return rosettes_; }

  struct Fields {
    float gridOriginX = 0, gridOriginY = 0, gridLastIndex = 0;
    float gridRow = 0, gridColumn = 0, savedTileX = 0, savedTileY = 0;
  };

 private:
  DrawingState& state_;
  StrokeDrawer strokes_;
  RosetteDrawer rosettes_;
  Fields f_;
};

// The program's drawing phase, as the frame runs it.
void drawOrnament(Display& display, DrawingState& state);

}  // namespace ornament
