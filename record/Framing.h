#pragma once

#include <optional>
#include <string_view>

#include "record/ImageScale.h"

namespace ornament {

// The shapes that feeds and players want a video in, width to height.
enum class FrameShape { Screen4x3, Wide16x9, Square1x1, Tall9x16 };

// "4:3", "16:9", "1:1" or "9:16"; nullopt for anything else.
std::optional<FrameShape> parseFrameShape(std::string_view text);

// Where a picture goes in a frame of some shape: the frame's size and the
// picture's top left corner in it.
struct Framing {
  int width = 0, height = 0;
  int left = 0, top = 0;
  friend bool operator==(const Framing&, const Framing&) = default;
};

// The smallest frame of `shape` that holds the whole picture at its own size
// and is at least `leastWidth` wide, with even sides for 4:2:0 video, and the
// picture centred in it. The picture's place is even too, so that the
// video's 2 x 2 colour blocks fall on its pixels as they do unframed: a lone
// dot keeps its colour.
Framing framePicture(int pictureWidth, int pictureHeight, FrameShape shape, int leastWidth = 0);

// The picture in its frame, black around it.
IndexedImage placeInFrame(const IndexedImage& picture, FrameShape shape, int leastWidth = 0);

// How an output shows a page: enlarged, then framed when a shape is asked
// for, in a frame at least `leastFrameWidth` wide.
struct PageLook {
  ImageScale scale;
  std::optional<FrameShape> shape;
  int leastFrameWidth = 0;

  Framing framing() const {
    return framePicture(scale.width(), scale.height(), shape.value_or(FrameShape::Screen4x3),
                        shape ? leastFrameWidth : 0);
  }
  int width() const { return shape ? framing().width : scale.width(); }
  int height() const { return shape ? framing().height : scale.height(); }
  IndexedImage of(const Page& page) const {
    return shape ? placeInFrame(scalePage(page, scale), *shape, leastFrameWidth)
                 : scalePage(page, scale);
  }
};

}  // namespace ornament
