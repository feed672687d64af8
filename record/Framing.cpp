/*
 * Works out how large a frame of a given shape must be to hold a picture, and copies the picture
 * into it. framePicture() does the arithmetic alone, and placeInFrame() uses its result to lay the
 * pixels out, so sizes told beforehand agree with the images made later.
 */
#include "record/Framing.h"

#include <algorithm>
#include <cstring>

namespace ornament {

namespace {

struct Ratio {
  long long across, down;
};

Ratio ratioOf(FrameShape shape) {
  switch (shape) {
    case FrameShape::Wide16x9:
      return {16, 9};
    case FrameShape::Square1x1:
      return {1, 1};
    case FrameShape::Tall9x16:
      return {9, 16};
    case FrameShape::Screen4x3:
      break;
  }
  return {4, 3};
}

// numerator / denominator to the nearest even number.
int nearestEven(long long numerator, long long denominator) {
  // Adding one denominator before halving rounds to the nearest: 3200 / 9 is 355.6, and 3209 / 18
  // = 178 gives 356. An exact odd result goes up, 3 / 1 to 4.
  return int((numerator + denominator) / (2 * denominator) * 2);
}

int evenBelow(int value) {
  return value / 2 * 2;
}

}  // namespace

std::optional<FrameShape> parseFrameShape(std::string_view text) {
  if (text == "4:3") return FrameShape::Screen4x3;
  if (text == "16:9") return FrameShape::Wide16x9;
  if (text == "1:1") return FrameShape::Square1x1;
  if (text == "9:16") return FrameShape::Tall9x16;
  return std::nullopt;
}

Framing framePicture(int pictureWidth, int pictureHeight, FrameShape shape, int leastWidth) {
  // The shapes are compared by cross products, which loses nothing to division. For 320 x 200 in
  // 16:9, 3200 exceeds 2880, so the height stays and the width becomes 356, with the picture 18
  // from the left.
  const Ratio ratio = ratioOf(shape);
  Framing framing{pictureWidth, pictureHeight, 0, 0};
  // Wider than the picture: as tall as it, wider; else as wide, taller.
  if (ratio.across * pictureHeight > ratio.down * pictureWidth)
    framing.width = std::max(pictureWidth, nearestEven(pictureHeight * ratio.across, ratio.down));
  else
    framing.height = std::max(pictureHeight, nearestEven(pictureWidth * ratio.down, ratio.across));
  if (framing.width < leastWidth) {
    framing.width = leastWidth;
    framing.height = std::max(pictureHeight, nearestEven(leastWidth * ratio.down, ratio.across));
  }
  framing.width += framing.width % 2;
  framing.height += framing.height % 2;
  // Rounding down keeps the picture inside the frame: 38 spare columns leave 18 on the left and 20
  // on the right.
  framing.left = evenBelow((framing.width - pictureWidth) / 2);
  framing.top = evenBelow((framing.height - pictureHeight) / 2);
  return framing;
}

IndexedImage placeInFrame(const IndexedImage& picture, FrameShape shape, int leastWidth) {
  const Framing framing = framePicture(picture.width, picture.height, shape, leastWidth);
  if (framing.width == picture.width && framing.height == picture.height) return picture;
  IndexedImage framed{framing.width, framing.height,
                      std::vector<std::uint8_t>(std::size_t(framing.width) * framing.height, 0)};
  for (int row = 0; row < picture.height; ++row)
    std::memcpy(&framed.pixels[std::size_t(framing.top + row) * framing.width + framing.left],
                &picture.pixels[std::size_t(row) * picture.width], std::size_t(picture.width));
  return framed;
}

}  // namespace ornament
