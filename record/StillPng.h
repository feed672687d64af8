#pragma once

#include <string>

#include "display/Screen.h"
#include "record/ImageScale.h"
#include "record/Result.h"

namespace ornament {

class CommitGroup;

// The finished ornament as playback shows it over a cycle: every dot of
// pages 1 to 6, each page laid over the one before it in playback order.
Page overlayPlaybackPages(const Screen& screen);

// Writes that overlay as a palette PNG. With a group, the finished file is
// left to it to put in place.
Status writeStillPng(const Screen& screen, ImageScale scale, const std::string& path,
                     CommitGroup* group = nullptr);

}  // namespace ornament
