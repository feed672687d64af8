#pragma once

namespace ornament {

// The one record through which the program's routines pass values: a caller
// stores a callee's inputs here before the call and reads its results here
// after it. Every field is a single, zero when the program starts.
struct DrawingState {
  float frameDelay = 0;  // countdown steps per page in playback
  float pi = 0;          // the program's own pi, 0x40490F4F
  float rosetteRadius = 0;
  float strokeX1 = 0, strokeY1 = 0, strokeX2 = 0, strokeY2 = 0;
  float rosetteX = 0, rosetteY = 0;
  float drawPage = 0;  // page the next presentFrame shows, 0 until the first
  float tileSize = 0;
  float tileX = 0, tileY = 0;
  float plotX = 0, plotY = 0;  // the dot about to be plotted
};

}  // namespace ornament
