#pragma once

#include "display/Screen.h"

namespace ornament {

// Every dot of pages `first` to `last` laid over each other, each page over
// the one before it: for the playback pages, what the eye sees of a cycle.
Page overlayPages(const Screen& screen, int first, int last);

}  // namespace ornament
