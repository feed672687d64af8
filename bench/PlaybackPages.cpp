/*
 * Makes the six playback pages by running the program headless up to a stop moment.
 */
#include "bench/PlaybackPages.h"

#include "display/Display.h"
#include "display/HeadlessBackend.h"
#include "frame/Program.h"
#include "ornament/GridDrawer.h"

namespace ornament {

std::array<Page, 6> playbackPagesAfter(Ticks drawing) {
  HeadlessBackend backend({}, RunMoment::time(drawing));
  Display display(backend);
  // PowerOff is how the backend stops the run; the display outlives the try, so its pages can
  // still be read.
  try {
    runProgram(display, drawOrnament);
  } catch (const PowerOff&) {
  }
  std::array<Page, 6> pages;
  for (int p = 1; p <= 6; ++p) pages[p - 1] = display.screen().page(p);
  return pages;
}

const std::array<Page, 6>& finishedPages() {
  static const std::array<Page, 6> pages = playbackPagesAfter(41 * kTicksPerSecond);
  return pages;
}

}  // namespace ornament
