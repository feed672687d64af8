#pragma once

#include <SDL.h>

namespace ornament {

// Whether an OpenGL renderer draws on a software rasteriser, as on a machine
// without a graphics driver (or under Xvfb). SDL's own software renderer does
// the same two passes in about half the time there.
bool onSoftwareGl(SDL_Renderer* renderer);

}  // namespace ornament
