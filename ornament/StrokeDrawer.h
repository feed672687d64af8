#pragma once

#include "display/Display.h"
#include "frame/DrawingState.h"
#include "x87/RememberedTrig.h"

namespace ornament {

// Draws one wavy stroke from (strokeX1, strokeY1) to (strokeX2, strokeY2):
// a walk along the segment plotting, at each step, two mirrored fans of three
// dots whose reach follows half a sine wave and whose outer dots curl, with a
// presentFrame after every step.
class StrokeDrawer {
 public:
  StrokeDrawer(Display& display, DrawingState& state) : display_(display), state_(state) {}

  void drawStroke();

  // The drawer's working fields; each keeps the last value a call gave it.
  struct Fields {
    float strideScale = 0, envelopePeak = 0, dotsPerFan = 0, curlBase = 0, curl = 0;
    float strokeDx = 0, strokeDy = 0, strokeLength = 0, strokeAngle = 0;
    float strokeHeading = 0, strokePos = 0, fanAmplitude = 0;
    float fanDotCount = 0, fanRadiusStep = 0, fanRadius = 0, fanDot = 0;
    float curlTwist = 0, curlReach = 0, advancePhase = 0;
  };
  const Fields& fields() const { return f_; }
  const RememberedTrig& trig() const { return trig_; }

  static constexpr int kColour = 9;

 private:
  enum class FanSide { Right, Left };

  void setStrokeStyle();
  void measureStroke();
  void walkStroke();
  void drawFan(FanSide side);

  Display& display_;
  DrawingState& state_;
  Fields f_;
  RememberedTrig trig_;
};

}  // namespace ornament
