#pragma once

#include <array>

#include "display/Clock.h"
#include "display/Screen.h"

namespace ornament {

// Runs the whole program headless, with no keys, until `stopAt` on its
// virtual clock, and returns pages 1 to 6 as they were then: what playback
// shows, one after the other. 41 s gives the finished ornament (its drawing
// takes 40.3 s).
std::array<Page, 6> playbackPagesAt(Ticks stopAt);

}  // namespace ornament
