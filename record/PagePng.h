#pragma once

#include <string>

#include "display/Screen.h"

namespace ornament {

// Writes a page as a 320 x 200 palette PNG with the 16 standard colours, each
// pixel's value its colour index. Written whole or not at all. Returns an
// empty string on success, else what went wrong.
std::string writePagePng(const Page& page, const std::string& path);

}  // namespace ornament
