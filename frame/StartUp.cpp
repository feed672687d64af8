/*
 * Sets pace and pi, then prepares pages, colour and window in a fixed order, clearing the screen
 * again along the way.
 */
#include "frame/StartUp.h"

#include "x87/Arithmetic.h"
#include "frame/Pacing.h"

namespace ornament {

void startUp(Display& display, DrawingState& state) {
  display.printText("1");
  state.frameDelay = kStartUpFrameDelay;
  state.pi = kProgramPi;
  display.clearScreen();
  display.setScreenPages(1, 0);
  display.clearScreen();
  display.setForeground(7);
  display.setWindow(0, 1, 600, 400);
  display.clearScreen();
}

}  // namespace ornament
