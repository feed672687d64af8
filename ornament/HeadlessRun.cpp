/*
 * Runs the ornament program on a headless backend until stopAt and returns what pages 1 to 6 then
 * hold.
 */
#include "ornament/HeadlessRun.h"

#include "display/Display.h"
#include "display/HeadlessBackend.h"
#include "frame/Program.h"
#include "ornament/GridDrawer.h"

namespace ornament {

std::array<Page, 6> playbackPagesAt(Ticks stopAt) {
  HeadlessBackend backend({}, RunMoment::time(stopAt));
  // Declared outside the try, so its pages outlive the PowerOff throw.
  Display display(backend);
  try {
    runProgram(display, drawOrnament);
  } catch (const PowerOff&) {
    // The machine switched off at stopAt, as asked.
  }
  std::array<Page, 6> pages;
  for (int p = 1; p <= 6; ++p) pages[p - 1] = display.screen().page(p);
  return pages;
}

}  // namespace ornament
