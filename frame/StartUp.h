#pragma once

#include "display/Display.h"
#include "frame/DrawingState.h"

namespace ornament {

// Prints the start-up line, gives the state its first values and sets up the
// graphics screen: active page 1, visible page 0, window (0, 1)-(600, 400).
void startUp(Display& display, DrawingState& state);

}  // namespace ornament
