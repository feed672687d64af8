/*
 * Copies page drawPage to page 0 and moves drawPage on before polling, so Enter's throw leaves it
 * already advanced.
 */
#include "frame/FramePresenter.h"

#include "x87/Arithmetic.h"
#include "frame/Pacing.h"
#include "frame/PlaybackPages.h"

namespace ornament {

void advanceDrawPage(DrawingState& state) {
  state.drawPage = float(ext(state.drawPage) + 1);
  if (state.drawPage > kLastPlaybackPage) state.drawPage = kFirstPlaybackPage;
}

void presentFrame(Display& display, DrawingState& state) {
  // The first call finds drawPage 0 and uses page 0; the next uses page 1.
  const int page = int(toInteger(state.drawPage));
  display.setScreenPages(page, 0);
  display.copyPage(page, 0);
  advanceDrawPage(state);
  display.passTime(kPresentFrameTicks);
  if (display.pollKey() == keys::kEnter) throw DrawingAbandoned{};
}

}  // namespace ornament
