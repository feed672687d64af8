#pragma once

#include "display/Backend.h"
#include "display/Display.h"
#include "display/DisplayObserver.h"
#include "frame/Program.h"

namespace ornament {

// The program over and over, as a screensaver runs: once a run has played
// back for `playback` ticks of the backend's clock, it ends as Esc would end
// it, and the next run starts from the blank screen with a new drawing state
// on the same Display (the end gave it its text screen back, so start-up
// finds it as at power-on). Returns only when a run ends for any other reason
// (a key, a signal, the window gone): that run's exit status.
//
// Playback is timed from its beginning. Every service is also told to
// `alsoTell`, when given, as to the Display's observer.
int runProgramAnew(Display& display, Backend& backend, Scene scene, Ticks playback,
                   DisplayObserver* alsoTell = nullptr);

}  // namespace ornament
