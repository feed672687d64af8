/*
 * Runs the program on a headless backend for a given number of ticks, then copies its playback
 * pages off the Display. The pages of the 41 s run are kept for later calls.
 */
#include "bench/DrawnPages.h"

#include "display/Display.h"
#include "display/HeadlessBackend.h"
#include "frame/Program.h"
#include "ornament/GridDrawer.h"

namespace ornament {

std::array<Page, kPlaybackPageCount> playbackPagesAfter(Ticks drawing) {
  HeadlessBackend backend({}, RunMoment::time(drawing));
  Display display(backend);
  runHeadless([&] { return runProgram(display, drawOrnament); });
  std::array<Page, kPlaybackPageCount> pages;
  // Page 1 goes to index 0.
  for (int p = kFirstPlaybackPage; p <= kLastPlaybackPage; ++p)
    pages[p - kFirstPlaybackPage] = display.screen().page(p);
  return pages;
}

const std::array<Page, kPlaybackPageCount>& finishedPages() {
  static const std::array<Page, kPlaybackPageCount> pages =
      playbackPagesAfter(41 * kTicksPerSecond);
  return pages;
}

}  // namespace ornament
