#pragma once

#include <functional>

#include "display/Display.h"
#include "frame/DrawingState.h"

namespace ornament {

// The drawing phase: entered once after start-up; returns when the picture is
// complete, or leaves through DrawingAbandoned when the user presses Enter.
using Scene = std::function<void(Display&, DrawingState&)>;

// The whole program: start-up, the scene, then playback until the user ends
// it. Returns the exit status.
int runProgram(Display& display, const Scene& scene);

}  // namespace ornament
