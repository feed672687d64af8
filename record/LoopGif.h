#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "display/Screen.h"
#include "frame/PlaybackPages.h"
#include "record/ImageScale.h"
#include "base/Result.h"

namespace ornament {

class CommitGroup;

// The moments, in hundredths of a second, at which the six pages of one
// playback cycle start, and the cycle's end after them. Each page lasts
// `pauseSteps` countdown steps, the rounding carried over from page to page;
// a cycle too fast for GIF viewers gives every page the shortest delay they
// show, so it then plays slower than the screen did.
using LoopGifStarts = std::array<std::int64_t, kPlaybackPageCount + 1>;
LoopGifStarts loopGifStarts(std::uint64_t pauseSteps);

// Writes the playback cycle as a GIF that loops forever: pages 1 to 6 of the
// screen as they are, page 1 first, each for `pauseSteps` countdown steps.
// With a group, the finished file is left to it to put in place.
Status writeLoopGif(const Screen& screen, std::uint64_t pauseSteps, ImageScale scale,
                    const std::string& path, CommitGroup* group = nullptr);

}  // namespace ornament
