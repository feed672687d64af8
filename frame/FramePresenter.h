#pragma once

#include "display/Display.h"
#include "frame/DrawingState.h"

namespace ornament {

// Thrown by presentFrame when it reads Enter: the drawing is over, and every
// call in progress (drawer, tile motif, grid scene) is abandoned on the way
// to playback.
struct DrawingAbandoned {};

// Run after every batch of dots: shows page drawPage, makes it the page the
// next batch is drawn on, moves drawPage on through 1..6, and polls one key.
void presentFrame(Display& display, DrawingState& state);

// drawPage + 1, wrapping from 6 back to 1.
void advanceDrawPage(DrawingState& state);

}  // namespace ornament
