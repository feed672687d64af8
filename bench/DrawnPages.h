#pragma once

#include <array>

#include "display/Clock.h"
#include "display/Screen.h"
#include "frame/PlaybackPages.h"

namespace ornament {

// Pages 1..6 as playback shows them after the program has drawn for
// `drawing` on its clock (41 s: the whole ornament).
std::array<Page, kPlaybackPageCount> playbackPagesAfter(Ticks drawing);

// The finished ornament's pages 1..6, made once.
const std::array<Page, kPlaybackPageCount>& finishedPages();

}  // namespace ornament
