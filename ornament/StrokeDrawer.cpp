#include "ornament/StrokeDrawer.h"

#include "x87/Arithmetic.h"
#include "x87/ExtendedTrig.h"
#include "frame/FramePresenter.h"

namespace ornament {

void StrokeDrawer::drawStroke() {
  setStrokeStyle();
  measureStroke();
  walkStroke();
}

void StrokeDrawer::setStrokeStyle() {
  f_.strideScale = 3;
  f_.envelopePeak = 70;
  f_.dotsPerFan = 3;
  f_.curlBase = float(-ext(state_.pi) / 16);
  f_.curl = f_.curlBase;
}

void StrokeDrawer::measureStroke() {
  const float pi = state_.pi;
  f_.strokeDx = float(ext(state_.strokeX2) - state_.strokeX1);
  f_.strokeDy = float(ext(state_.strokeY2) - state_.strokeY1);
  f_.strokeLength =
      float(squareRoot(ext(f_.strokeDx) * f_.strokeDx + ext(f_.strokeDy) * f_.strokeDy));
  if (f_.strokeDx != 0) {
    f_.strokeAngle = float(extendedArcTangent(ext(f_.strokeDy) / f_.strokeDx));
    if (f_.strokeDx < 0) f_.strokeAngle = float(ext(pi) + f_.strokeAngle);
    if (f_.strokeAngle < 0) f_.strokeAngle = float(2 * ext(pi) + f_.strokeAngle);
  } else {
    f_.strokeAngle = float(ext(pi) / 2);
    if (f_.strokeDy < 0) f_.strokeAngle = float(ext(pi) / 2 + pi);
  }
}

void StrokeDrawer::walkStroke() {
  const float pi = state_.pi;
  f_.strokeHeading = f_.strokeAngle;
  f_.strokePos = 1;
  do {
    f_.fanAmplitude = float(trig_.sin(ext(f_.strokePos) * pi / f_.strokeLength) * f_.envelopePeak);
    drawFan(FanSide::Right);
    drawFan(FanSide::Left);
    presentFrame(display_, state_);
    f_.advancePhase = float(ext(f_.strokePos) * pi / f_.strokeLength);
    // Tested on the step just drawn: the first step past the middle still
    // curls backwards; the curl turns round from the next step on.
    if (f_.strokePos > ext(f_.strokeLength) / 2) f_.curl = float(ext(f_.curlBase) * -1);
    f_.strokePos = float(absolute(trig_.sin(ext(f_.advancePhase))) * f_.strideScale + f_.strokePos +
                         ext(f_.strideScale) / 10);
  } while (!(f_.strokePos >= f_.strokeLength));
}

// One fan of dots on one side of the segment; the two sides mirror each other.
void StrokeDrawer::drawFan(FanSide side) {
  const float pi = state_.pi;
  const Extended heading = f_.strokeHeading;
  // The same for every dot of the fan: the step along the segment and the
  // reach across it, on this fan's side.
  const Extended across = side == FanSide::Right ? heading - ext(pi) / 2 : ext(pi) / 2 + heading;
  const RememberedTrig::SineAndCosine along = trig_.of(heading), sideways = trig_.of(across);
  f_.fanDotCount = f_.dotsPerFan;
  f_.fanRadiusStep = float(ext(f_.fanAmplitude) / f_.dotsPerFan);
  f_.fanRadius = 0;
  countedLoop(f_.fanDot, 1, f_.fanDotCount, 1, [&] {
    f_.curlTwist = float(ext(f_.curl) * f_.fanRadius / f_.fanAmplitude);
    f_.curlReach = float(trig_.sin(ext(f_.curlTwist)) * f_.fanRadius);
    const Extended bent = side == FanSide::Right ? heading + f_.curlTwist : heading - f_.curlTwist;
    const RememberedTrig::SineAndCosine bend = trig_.of(bent);
    state_.plotX = float(along.cos * f_.strokePos + state_.strokeX1 + sideways.cos * f_.fanRadius +
                         bend.cos * f_.curlReach);
    state_.plotY = float(along.sin * f_.strokePos + state_.strokeY1 + sideways.sin * f_.fanRadius +
                         bend.sin * f_.curlReach);
    display_.plotPoint(state_.plotX, state_.plotY, kColour);
    f_.fanRadius = float(ext(f_.fanRadius) + f_.fanRadiusStep);
  });
}

}  // namespace ornament
