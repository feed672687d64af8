// The references a video may keep, by the H.264 level its size and rate need.

#include <gtest/gtest.h>

#include "record/VideoLevel.h"

namespace ornament {
namespace {

struct LevelCase {
  int width, height;
  int level;       // the lowest its size and 60 frames a second allow
  int references;  // the most that keep it at 4.1 or at that level
};

TEST(VideoLevel, ReferencesFitThePhonesLevelOrTheOneTheSizeNeeds) {
  const LevelCase cases[] = {
      {320, 200, 21, 16},  // the 4.1 buffer holds far more than H.264's 16
      {960, 720, 32, 12},  // 2,700 macroblocks: 12 in 32,768
      {1280, 800, 40, 8},  // 4,000: 8
      {1280, 720, 32, 9},  // 3,600: 9, though 3.2 alone would allow 5
      {720, 1280, 32, 9},   {960, 960, 32, 9},
      {1920, 1080, 42, 4},   // 8,160 at 60 a second is 4.2's: 4 in 34,816
      {2560, 1600, 51, 11},  // 16,000: 5.1's 184,320
  };
  for (const auto& c : cases) {
    const std::string where = std::to_string(c.width) + "x" + std::to_string(c.height);
    EXPECT_EQ(levelFor(c.width, c.height, 60).idc, c.level) << where;
    EXPECT_EQ(mostReferenceFramesFor(c.width, c.height, 60), c.references) << where;
  }
}

// Whatever the size, the references times the frame fit the buffer of the
// level that is kept.
TEST(VideoLevel, TheReferencesAlwaysFitTheBuffer) {
  for (int width = 64; width <= 4096; width += 96)
    for (int height = 64; height <= 2304; height += 80) {
      const int references = mostReferenceFramesFor(width, height, 60);
      const VideoLevel needed = levelFor(width, height, 60);
      const int buffer = std::max(needed.bufferMacroblocks, kPhoneLevel.bufferMacroblocks);
      ASSERT_GE(references, 1);
      ASSERT_LE(references, 16);
      if (macroblocksOf(width, height) <= buffer) {
        ASSERT_LE(references * macroblocksOf(width, height), buffer) << width << "x" << height;
      }
    }
}

}  // namespace
}  // namespace ornament
