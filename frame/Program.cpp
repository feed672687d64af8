#include "frame/Program.h"

#include "frame/FramePresenter.h"
#include "frame/Playback.h"
#include "frame/StartUp.h"

namespace ornament {

int runProgram(Display& display, const Scene& scene) {
  DrawingState state;
  try {
    startUp(display, state);
    try {
      scene(display, state);
    } catch (const DrawingAbandoned&) {
      // Enter during the drawing: what was drawn stays; playback starts now.
    }
    playLoop(display, state);
  } catch (const ProgramEnded& ended) {
    return ended.status;
  }
}

}  // namespace ornament
