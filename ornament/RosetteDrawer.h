#pragma once

#include "display/Display.h"
#include "frame/DrawingState.h"
#include "x87/RememberedTrig.h"

namespace ornament {

// Draws one rosette around (rosetteX, rosetteY): a ring of 40 dots at
// rosetteRadius, drawn seven times so that every page of the cycle has it,
// then sixteen spokes: eight drawn inwards, one dot per spoke and pass, and
// eight drawn outwards between them after a turn of pi/8.
class RosetteDrawer {
 public:
  RosetteDrawer(Display& display, DrawingState& state) : display_(display), state_(state) {}

  void drawRosette();

  // The drawer's working fields; each keeps the last value a call gave it.
  struct Fields {
    float spokeStepScale = 0, spokeBaseAngle = 0, spokeFanCount = 0, spokeFanSteps = 0;
    float ringDotCount = 0, ringAngleStep = 0, ringPass = 0, ringDot = 0, ringAngle = 0;
    float spokeRadius = 0, spokeSector = 0, spokeDirection = 0, spokeFanAngle = 0;
    float spokeFanIndex = 0, spokeRadiusPhase = 0, spokeDotStep = 0, spokeOffset = 0;
    float spokeDot = 0;
  };
  const Fields& fields() const { return f_; }
  const RememberedTrig& trig() const { return trig_; }

  static constexpr int kColour = 12;

 private:
  void drawRing();
  void drawSpokePass();
  void drawSpokeFan();
  void plotAtAngle(Extended angle, float radius);
  bool shrinkSpokes();
  void turnSpokes();
  void growSpokes();

  Display& display_;
  DrawingState& state_;
  Fields f_;
  RememberedTrig trig_;
};

}  // namespace ornament
