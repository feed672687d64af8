#pragma once

#include <cstdint>
#include <string>

#include "display/Screen.h"
#include "record/ImageScale.h"
#include "base/Result.h"

namespace ornament {

class CommitGroup;

// Writes the playback cycle as an animated WebP that loops forever, lossless:
// pages 1 to 6 of the screen, page 1 first, with the loop GIF's delays (whole
// hundredths, the rounding carried over), through libwebp's animation
// encoder. With a group, the finished file is left to it to put in place.
Status writeLoopWebp(const Screen& screen, std::uint64_t pauseSteps, ImageScale scale,
                     const std::string& path, CommitGroup* group = nullptr);

}  // namespace ornament
