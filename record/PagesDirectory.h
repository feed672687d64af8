#pragma once

#include <string>

#include "display/Screen.h"
#include "base/Result.h"

namespace ornament {

class CommitGroup;

// The name of page `page`'s file in the folder.
inline std::string pageFileName(int page) {
  return "page" + std::to_string(page) + ".png";
}

// Writes DIR/page0.png ... DIR/page7.png, the eight pages as 320 x 200
// palette PNGs, all of them or none. With a group, the finished directory is
// left to it to put in place.
Status writePagesDirectory(const Screen& screen, const std::string& dir,
                           CommitGroup* group = nullptr);

}  // namespace ornament
