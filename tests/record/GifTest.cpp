// The GIF encoder and the loop of the playback cycle, read back with giflib.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "display/Palette.h"
#include "record/AtomicFile.h"
#include "record/GifEncoder.h"
#include "record/LoopGif.h"
#include "tests/record/GifReader.h"

namespace ornament {
namespace {

namespace fs = std::filesystem;

class Gif : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = fs::temp_directory_path() /
            ("ornament-gif-" + std::to_string(getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".gif");
  }
  void TearDown() override { fs::remove(path_); }

  // Encodes the pictures, each with its start, ending at `end`.
  std::optional<testing::DecodedGif> encode(
      const std::vector<std::pair<IndexedImage, std::int64_t>>& frames, std::int64_t end,
      GifEncoder::Looping looping = GifEncoder::Looping::Forever) {
    auto file = AtomicFile::create(path_);
    if (!file) throw std::runtime_error(file.error());
    GifEncoder gif(file->stream(), frames.front().first.width, frames.front().first.height,
                   looping);
    for (const auto& [image, start] : frames) gif.add(image, start);
    const Status finished = gif.finish(end);
    EXPECT_TRUE(finished) << (finished ? "" : finished.error());
    EXPECT_TRUE(file->commit());
    return testing::readGif(path_);
  }
  fs::path path_;
};

// A 16 x 8 picture with a few dots.
IndexedImage dots(std::initializer_list<std::pair<int, int>> lit, std::uint8_t colour = 12) {
  IndexedImage image{16, 8, std::vector<std::uint8_t>(128, 0)};
  for (auto [x, y] : lit) image.pixels[y * 16 + x] = colour;
  return image;
}

TEST_F(Gif, FramesDecodeToThePicturesWithTheirDelaysAndThePalette) {
  const std::vector<IndexedImage> pictures = {dots({{1, 1}}), dots({{1, 1}, {9, 5}}),
                                              dots({{3, 2}}, 9), dots({})};
  const auto gif =
      encode({{pictures[0], 0}, {pictures[1], 3}, {pictures[2], 7}, {pictures[3], 10}}, 15);
  ASSERT_TRUE(gif);
  EXPECT_EQ(gif->width, 16);
  EXPECT_EQ(gif->height, 8);
  ASSERT_EQ(gif->palette.size(), 16u);
  for (int c = 0; c < 16; ++c)
    EXPECT_EQ(gif->palette[c],
              (std::array<std::uint8_t, 3>{kPalette[c].r, kPalette[c].g, kPalette[c].b}));
  EXPECT_FALSE(gif->localPalettes);
  EXPECT_EQ(gif->loopCount, 0);
  ASSERT_EQ(gif->frames.size(), 4u);
  const int delays[] = {3, 4, 3, 5};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(gif->frames[i].picture, pictures[i]) << i;
    EXPECT_EQ(gif->frames[i].delay, delays[i]) << i;
  }
  EXPECT_EQ(gif->totalDelay(), 15);
}

TEST_F(Gif, LaterFramesHoldOnlyTheChangedRectangle) {
  const auto gif = encode({{dots({{1, 1}}), 0}, {dots({{1, 1}, {9, 5}, {11, 3}}), 3}}, 6);
  ASSERT_TRUE(gif);
  ASSERT_EQ(gif->frames.size(), 2u);
  EXPECT_EQ(gif->frames[0].width, 16);  // the first is whole
  EXPECT_EQ(gif->frames[0].height, 8);
  const auto& second = gif->frames[1];
  EXPECT_EQ(second.left, 9);
  EXPECT_EQ(second.top, 3);
  EXPECT_EQ(second.width, 3);
  EXPECT_EQ(second.height, 3);
}

TEST_F(Gif, UnchangedPixelsAreTransparentWhereThatIsSmaller) {
  // A busy picture in which a scattered few dots change: the rectangle is
  // the whole picture, most of it unchanged.
  IndexedImage busy{64, 64, {}};
  for (int i = 0; i < 64 * 64; ++i) busy.pixels.push_back(std::uint8_t((i * 7 + i / 64) % 9));
  IndexedImage changed = busy;
  changed.pixels[0] = 15;
  changed.pixels[64 * 64 - 1] = 15;
  const auto gif = encode({{busy, 0}, {changed, 5}}, 10);
  ASSERT_TRUE(gif);
  ASSERT_EQ(gif->frames.size(), 2u);
  EXPECT_TRUE(gif->frames[1].transparent);
  EXPECT_EQ(gif->frames[1].picture, changed);
  // A frame that changes every pixel gains nothing from transparency.
  IndexedImage inverted = busy;
  for (auto& p : inverted.pixels) p = std::uint8_t(8 - p);
  const auto whole = encode({{busy, 0}, {inverted, 5}}, 10);
  ASSERT_TRUE(whole);
  ASSERT_EQ(whole->frames.size(), 2u);
  EXPECT_FALSE(whole->frames[1].transparent);
  EXPECT_EQ(whole->frames[1].picture, inverted);
}

TEST_F(Gif, NoDelayIsShorterThanTwoHundredths) {
  // Too soon after the one before (1), equal to it (8), or last and too
  // short (13): left out, and their time goes to the frame before.
  const auto gif = encode({{dots({{1, 1}}), 0},
                           {dots({{2, 2}}), 1},
                           {dots({{3, 3}}), 5},
                           {dots({{3, 3}}), 8},
                           {dots({{4, 4}}), 12},
                           {dots({{5, 5}}), 13}},
                          14);
  ASSERT_TRUE(gif);
  ASSERT_EQ(gif->frames.size(), 3u);
  EXPECT_EQ(gif->frames[0].picture, dots({{1, 1}}));
  EXPECT_EQ(gif->frames[1].picture, dots({{3, 3}}));
  EXPECT_EQ(gif->frames[2].picture, dots({{4, 4}}));
  EXPECT_EQ(gif->frames[0].delay, 5);
  EXPECT_EQ(gif->frames[1].delay, 7);
  EXPECT_EQ(gif->frames[2].delay, 2);
  EXPECT_EQ(gif->totalDelay(), 14);
}

TEST_F(Gif, AGifThatPlaysOnceHasNoLoopExtension) {
  const auto gif = encode({{dots({{1, 1}}), 0}, {dots({}), 3}}, 6, GifEncoder::Looping::Once);
  ASSERT_TRUE(gif);
  EXPECT_FALSE(gif->loopCount);
  EXPECT_EQ(gif->frames.size(), 2u);
}

TEST_F(Gif, AFrameLongerThanADelayFieldGoesOnInFramesThatChangeNothing) {
  const std::int64_t end = 65535 + 1000;
  const auto gif = encode({{dots({{1, 1}}), 0}}, end);
  ASSERT_TRUE(gif);
  EXPECT_EQ(gif->totalDelay(), end);
  for (const auto& frame : gif->frames) EXPECT_EQ(frame.picture, dots({{1, 1}}));
}

TEST(LoopGif, PagesCarryTheRoundingSoTheCycleKeepsItsLength) {
  // 23 steps of 1/690 s: 1/30 s a page, a cycle of 20/100 s.
  EXPECT_EQ(loopGifStarts(23), (std::array<std::int64_t, 7>{0, 3, 6, 10, 13, 16, 20}));
  // Twice as slow: 2/30 s a page.
  EXPECT_EQ(loopGifStarts(46), (std::array<std::int64_t, 7>{0, 6, 13, 20, 26, 33, 40}));
  // Pages shorter than 2/100 s cannot be shown: each gets 2/100 s.
  EXPECT_EQ(loopGifStarts(12), (std::array<std::int64_t, 7>{0, 2, 4, 6, 8, 10, 12}));
  EXPECT_EQ(loopGifStarts(1), (std::array<std::int64_t, 7>{0, 2, 4, 6, 8, 10, 12}));
}

}  // namespace
}  // namespace ornament
