#pragma once

#include <cstdio>
#include <string>

#include "record/ImageScale.h"
#include "base/Result.h"

namespace ornament {

// Encodes the image as a palette PNG with the 16 standard colours, each
// pixel's value its colour index. A failure says why (the write's error, such
// as "File too large"), for the caller to put after the file's name.
Status encodePng(const IndexedImage& image, std::FILE* out);

// Writes the image to `path` through a plain file, for files inside an
// AtomicDirectory; a failure says why, as encodePng's does.
Status writePngFile(const IndexedImage& image, const std::string& path);

// Writes a page as it is, 320 x 200, whole or not at all.
Status writePagePng(const Page& page, const std::string& path);

}  // namespace ornament
