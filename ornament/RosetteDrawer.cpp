/*
 * Plots a dotted ring, then spokes that run in and back out, presenting a frame after each pass.
 * One loop moves the spokes by stepping spokeRadius, with spokeDirection choosing the way, until
 * the radius is back at the ring's. Centre, radius and pi come from the shared DrawingState and
 * must be set beforehand.
 */
#include "ornament/RosetteDrawer.h"

#include "x87/Arithmetic.h"
#include "frame/FramePresenter.h"

namespace ornament {

void RosetteDrawer::drawRosette() {
  const float pi = state_.pi;
  f_.spokeStepScale = 2;
  f_.spokeBaseAngle = float(ext(pi) / 20);
  f_.spokeFanCount = 2;
  f_.spokeFanSteps = 2;
  f_.spokeRadius = float(ext(state_.rosetteRadius) + -0.01f);
  // 2 * 2 * 10 gives 40 dots, so ringAngleStep becomes pi/20.
  f_.ringDotCount = float(ext(f_.spokeFanCount) * f_.spokeFanSteps * 10);
  f_.ringAngleStep = float(2 * ext(pi) / f_.ringDotCount);
  // Seven passes over six pages: every page gets the whole ring.
  countedLoop(f_.ringPass, 1, 7, 1, [&] {
    drawRing();
    presentFrame(display_, state_);
  });
  f_.spokeSector = float(2 * ext(pi) / f_.spokeFanCount);
  f_.spokeDirection = 1;
  for (;;) {
    drawSpokePass();
    presentFrame(display_, state_);
    if (f_.spokeDirection >= 0) {
      if (shrinkSpokes()) continue;
      // The radius that ended the shrinking is not drawn: control falls through to growSpokes,
      // which steps outwards before the next pass.
      turnSpokes();
    }
    growSpokes();
    if (f_.spokeRadius >= state_.rosetteRadius) return;
  }
}

void RosetteDrawer::drawRing() {
  f_.ringAngle = 0;
  countedLoop(f_.ringDot, 1, f_.ringDotCount, 1, [&] {
    plotAtAngle(f_.ringAngle, state_.rosetteRadius);
    f_.ringAngle = float(ext(f_.ringAngle) + f_.ringAngleStep);
  });
}

void RosetteDrawer::drawSpokePass() {
  f_.spokeFanAngle = f_.spokeBaseAngle;
  countedLoop(f_.spokeFanIndex, 1, f_.spokeFanCount, 1, [&] {
    drawSpokeFan();
    f_.spokeFanAngle = float(ext(f_.spokeFanAngle) + f_.spokeSector);
  });
}

// One dot on each direction of a fan, from its centre outwards on both sides;
// the centre direction is plotted twice.
void RosetteDrawer::drawSpokeFan() {
  // A sector of pi gives a step of pi/4 and offsets 0, pi/4 and pi/2. The two fans meet at their
  // outer directions, so twelve plots cover eight directions.
  f_.spokeDotStep = float(ext(f_.spokeSector) / (2 * ext(f_.spokeFanSteps)));
  f_.spokeOffset = 0;
  countedLoop(f_.spokeDot, 0, f_.spokeFanSteps, 1, [&] {
    plotAtAngle(ext(f_.spokeFanAngle) + f_.spokeOffset, f_.spokeRadius);
    plotAtAngle(ext(f_.spokeFanAngle) - f_.spokeOffset, f_.spokeRadius);
    f_.spokeOffset = float(ext(f_.spokeOffset) + f_.spokeDotStep);
  });
}

void RosetteDrawer::plotAtAngle(Extended angle, float radius) {
  const RememberedTrig::SineAndCosine direction = trig_.of(angle);
  state_.plotX = float(direction.cos * radius + state_.rosetteX);
  state_.plotY = float(direction.sin * radius + state_.rosetteY);
  display_.plotPoint(state_.plotX, state_.plotY, kColour);
}

// One shrink step; false once the radius is down to 1 % of the ring's.
bool RosetteDrawer::shrinkSpokes() {
  f_.spokeRadiusPhase =
      float((ext(f_.spokeRadius) + 0.0001f) / (2 * ext(state_.rosetteRadius)) * state_.pi);
  // The cosine is near 0 at the ring and near 1 at the centre, so steps grow from about 0.04 to
  // 2.04 on the way in.
  f_.spokeRadius = float(ext(f_.spokeRadius) -
                         absolute(trig_.cos(ext(f_.spokeRadiusPhase))) * f_.spokeStepScale -
                         ext(f_.spokeStepScale) / 50);
  return 0.01f * ext(state_.rosetteRadius) < f_.spokeRadius;
}

// The spokes drawn outwards lie halfway between those drawn inwards.
void RosetteDrawer::turnSpokes() {
  f_.spokeDirection = -1;
  // pi / (2 * 4) is pi/8, half the angle between neighbouring spokes.
  f_.spokeBaseAngle = float(ext(f_.spokeSector) / (ext(f_.spokeFanSteps) * 4) + f_.spokeBaseAngle);
}

void RosetteDrawer::growSpokes() {
  f_.spokeRadiusPhase =
      float((ext(f_.spokeRadius) + 0.0001f) / (2 * ext(state_.rosetteRadius)) * state_.pi);
  // Without the constant 0.04 the steps would fade out near the ring, and drawRosette's loop might
  // not end.
  f_.spokeRadius = float(absolute(trig_.cos(ext(f_.spokeRadiusPhase))) * f_.spokeStepScale +
                         f_.spokeRadius + ext(f_.spokeStepScale) / 50);
}

}  // namespace ornament
