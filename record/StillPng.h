#pragma once

#include <string>

#include "display/Screen.h"
#include "record/ImageScale.h"
#include "base/Result.h"

namespace ornament {

class CommitGroup;

// Writes the overlay of the playback pages (display/PageOverlay.h), what the
// eye sees of a cycle, as a palette PNG. With a group, the finished file is
// left to it to put in place.
Status writeStillPng(const Screen& screen, ImageScale scale, const std::string& path,
                     CommitGroup* group = nullptr);

}  // namespace ornament
