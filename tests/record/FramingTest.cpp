// Where the picture goes in each framing, and what surrounds it.

#include <gtest/gtest.h>

#include <cmath>

#include "record/Framing.h"

namespace ornament {
namespace {

struct FramingCase {
  int width, height;
  FrameShape shape;
  Framing want;
  int leastWidth = 0;
};

TEST(Framing, SizesAndPlaces) {
  using enum FrameShape;
  const FramingCase cases[] = {
      // The video at its default scale.
      {960, 720, Screen4x3, {960, 720, 0, 0}},
      {960, 720, Wide16x9, {1280, 720, 160, 0}},
      {960, 720, Square1x1, {960, 960, 0, 120}},
      {960, 720, Tall9x16, {960, 1706, 0, 492}},
      // Sides whose exact frame is odd or fractional: even, the place even.
      {320, 240, Wide16x9, {426, 240, 52, 0}},
      {320, 240, Tall9x16, {320, 568, 0, 164}},
      {2560, 1920, Tall9x16, {2560, 4552, 0, 1316}},
      // Frames without the 4:3 correction are 16:10: a 4:3 frame is taller.
      {320, 200, Screen4x3, {320, 240, 0, 20}},
      {320, 200, Wide16x9, {356, 200, 18, 0}},
      // A feed's vertical size: the picture centred in 720 x 1280; a least
      // width that the picture passes changes nothing.
      {640, 480, Tall9x16, {720, 1280, 40, 400}, 720},
      {960, 720, Tall9x16, {960, 1706, 0, 492}, 720},
      {640, 480, Wide16x9, {854, 480, 106, 0}, 720},
  };
  for (const auto& c : cases) {
    const Framing got = framePicture(c.width, c.height, c.shape, c.leastWidth);
    const std::string where = std::to_string(c.width) + "x" + std::to_string(c.height) + " shape " +
                              std::to_string(int(c.shape));
    EXPECT_EQ(got, c.want) << where << ": " << got.width << "x" << got.height << " at " << got.left
                           << "," << got.top;
  }
}

// Every frame holds the whole picture, has even sides and place, and is its
// shape to within the one pixel that evenness costs.
TEST(Framing, EveryScaleGivesAnEvenFrameOfItsShape) {
  // Each ratio is width over height.
  const std::pair<FrameShape, double> shapes[] = {{FrameShape::Screen4x3, 4.0 / 3},
                                                  {FrameShape::Wide16x9, 16.0 / 9},
                                                  {FrameShape::Square1x1, 1.0},
                                                  {FrameShape::Tall9x16, 9.0 / 16}};
  for (int factor = 1; factor <= 8; ++factor)
    for (bool aspect : {false, true})
      for (const auto& [shape, ratio] : shapes) {
        const ImageScale scale{factor, aspect};
        const Framing f = framePicture(scale.width(), scale.height(), shape);
        const std::string where =
            std::to_string(factor) + (aspect ? " aspect " : " ") + std::to_string(int(shape));
        EXPECT_GE(f.width, scale.width()) << where;
        EXPECT_GE(f.height, scale.height()) << where;
        EXPECT_EQ(f.width % 2 + f.height % 2 + f.left % 2 + f.top % 2, 0) << where;
        // A height up to two pixels off moves the matching width by 2 * ratio, and the 1 allows
        // for the width's own rounding. For 426 x 240 the difference is 0.67 against a limit of
        // 4.56.
        EXPECT_LE(std::abs(f.width - f.height * ratio), 2 * ratio + 1) << where;
        // The picture is centred but for the rounding of the place: 426 - 320 - 2 * 52 = 2, just
        // at the limit.
        EXPECT_LE(std::abs(f.width - scale.width() - 2 * f.left), 2) << where;
        EXPECT_LE(std::abs(f.height - scale.height() - 2 * f.top), 2) << where;
      }
}

TEST(Framing, PicturePlacedWholeOnBlack) {
  // No pixel is 0, the colour of the surround, so picture and border cannot be confused. The two
  // odd corners would show a picture turned half round.
  IndexedImage picture{4, 4, std::vector<std::uint8_t>(16, 9)};
  picture.pixels[0] = 12;   // top left
  picture.pixels[15] = 10;  // bottom right
  const IndexedImage framed = placeInFrame(picture, FrameShape::Wide16x9);
  const Framing f = framePicture(4, 4, FrameShape::Wide16x9);
  ASSERT_EQ(framed.width, f.width);
  ASSERT_EQ(framed.height, f.height);
  ASSERT_EQ(framed.pixels.size(), std::size_t(f.width) * f.height);
  int lit = 0;
  for (int y = 0; y < framed.height; ++y)
    for (int x = 0; x < framed.width; ++x) {
      const int colour = framed.pixels[std::size_t(y) * framed.width + x];
      const bool inside = x >= f.left && x < f.left + 4 && y >= f.top && y < f.top + 4;
      if (inside)
        EXPECT_EQ(colour, picture.pixels[std::size_t(y - f.top) * 4 + (x - f.left)])
            << x << "," << y;
      else
        EXPECT_EQ(colour, 0) << x << "," << y;
      lit += colour != 0;
    }
  // All 16 pixels lie inside the frame; a picture partly cut off would light fewer.
  EXPECT_EQ(lit, 16);
  // A 4 x 4 picture is square already, so nothing is added.
  EXPECT_EQ(placeInFrame(picture, FrameShape::Square1x1), picture);
}

TEST(Framing, ShapeNames) {
  EXPECT_EQ(parseFrameShape("4:3"), FrameShape::Screen4x3);
  EXPECT_EQ(parseFrameShape("16:9"), FrameShape::Wide16x9);
  EXPECT_EQ(parseFrameShape("1:1"), FrameShape::Square1x1);
  EXPECT_EQ(parseFrameShape("9:16"), FrameShape::Tall9x16);
  // The whole text must match: a trailing space, a further part or swapped numbers are refused,
  // not repaired.
  for (const char* bad : {"", "16x9", "16:10", "4:3 ", "3:4", "16:9:1"})
    EXPECT_EQ(parseFrameShape(bad), std::nullopt) << bad;
}

}  // namespace
}  // namespace ornament
