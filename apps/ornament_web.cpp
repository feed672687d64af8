// ornament, in a web page: the page calls ornament_run for each run and shows
// the blank text screen it leaves, with a way to run it again. Its buttons
// press the program's keys, and it saves the still of the run.

#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "display/Clock.h"
#include "display/Display.h"
#include "display/HeadlessBackend.h"
#include "display/PageOverlay.h"
#include "display/web/WebBackend.h"
#include "frame/PlaybackPages.h"
#include "frame/Program.h"
#include "ornament/GridDrawer.h"

namespace {

ornament::WebBackend& backend() {
  static ornament::WebBackend theBackend(ornament::kFirstPlaybackPage, ornament::kLastPlaybackPage);
  return theBackend;
}

// clang-format off
EM_JS(void, tellPagePlaybackBegan, (), {
  if (window.ornament && ornament.playbackBegan) ornament.playbackBegan();
});
EM_JS(void, tellPagePictureShown, (int page), {
  if (window.ornament && ornament.pictureShown) ornament.pictureShown(page);
});
// clang-format on

// Tells the page when playback begins, so that its controls offer what the
// program then answers. And tells it each picture the program shows (a page
// copied onto the visible page 0), on the program's own time, whether or not
// the browser's next frame comes soon enough to show it.
class PageNotices final : public ornament::DisplayObserver {
 public:
  void onPlaybackBegin() override { tellPagePlaybackBegan(); }
  void onCopyPage(int source, int destination) override {
    if (destination == 0) tellPagePictureShown(source);
  }
};

}  // namespace

extern "C" {

// One whole run of the program; returns its exit status. The page calls it
// asynchronously: the run sleeps whenever the program's time passes.
EMSCRIPTEN_KEEPALIVE int ornament_run() {
  using namespace ornament;
  backend().startRun();
  int status;
  {
    PageNotices notice;
    Display display(backend());
    display.setObserver(&notice);
    status = runProgram(display, drawOrnament);
  }
  backend().endRun();
  return status;
}

// A button of the page that stands for a key: "Enter", "Escape",
// "ArrowLeft" or "ArrowRight".
EMSCRIPTEN_KEEPALIVE void ornament_press_key(const char* key) {
  backend().pressKey(key);
}

// The run's still as 320 x 200 RGBA pixels, for "Save picture".
EMSCRIPTEN_KEEPALIVE const std::uint32_t* ornament_still_pixels() {
  return backend().stillPixels();
}

// The finished ornament as 320 x 200 RGBA pixels, every dot of the playback
// pages, without showing its growth: the program run on a virtual clock
// through the drawing and one playback cycle (40.5 s), as the recorder's
// still is, for a visitor who asked for less motion.
EMSCRIPTEN_KEEPALIVE const std::uint32_t* ornament_finished_pixels() {
  using namespace ornament;
  static std::vector<std::uint32_t> pixels;
  if (pixels.empty()) {
    HeadlessBackend headless({}, RunMoment::time(kTicksPerSecond * 405 / 10));
    Display display(headless);
    try {
      runProgram(display, drawOrnament);
    } catch (const PowerOff&) {
    }
    const Page finished = overlayPages(display.screen(), kFirstPlaybackPage, kLastPlaybackPage);
    pixels.resize(finished.size());
    std::transform(finished.begin(), finished.end(), pixels.begin(), canvasPixelOf);
  }
  return pixels.data();
}

}  // extern "C"
