// The video's colour conversion and encoder, checked by decoding what they
// wrote.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "display/Palette.h"
#include "record/VideoEncoder.h"
#include "record/Yuv420.h"
#include "tests/record/VideoReader.h"

namespace ornament {
namespace {

namespace fs = std::filesystem;

constexpr int kLightRed = 12, kLightBlue = 9;

// How far a decoded colour may stray from the palette's: compression moves
// each channel a little, a grey or brown smudge moves them by a hundred.
constexpr int kTolerance = 40;

void expectColour(const std::array<int, 3>& got, int colour, const std::string& where) {
  const Rgb& want = kPalette[colour];
  EXPECT_NEAR(got[0], want.r, kTolerance) << where;
  EXPECT_NEAR(got[1], want.g, kTolerance) << where;
  EXPECT_NEAR(got[2], want.b, kTolerance) << where;
}

// What a black pixel of a block decodes to, by the BT.709 limited-range
// matrix players use: its brightness is black's, its colour the block's.
std::array<double, 3> decodedBlack(int u, int v) {
  const double du = u - 128, dv = v - 128;
  return {1.793 * dv, -0.213 * du - 0.533 * dv, 2.112 * du};
}

TEST(Yuv420, ALoneDotKeepsItsHueAndTheBlackBesideItStaysBlack) {
  // A one-pixel dot of each colour at each of the four places of a 2 x 2
  // block.
  for (int colour : {kLightRed, kLightBlue})
    for (int place = 0; place < 4; ++place) {
      IndexedImage image{4, 4, std::vector<std::uint8_t>(16, 0)};
      const int x = 2 + place % 2, y = 2 + place / 2;
      image.pixels[y * 4 + x] = std::uint8_t(colour);
      const Yuv420Image yuv = toYuv420(image);
      const YuvColour dot = toYuv(colour);
      const std::string where = std::to_string(colour) + " at " + std::to_string(place);
      EXPECT_NEAR(yuv.y[y * 4 + x], dot.y, 0.5) << where;
      // The colour leans the dot's way, as far as black allows.
      const double du = yuv.u[3] - 128.0, dv = yuv.v[3] - 128.0;
      const double wantU = dot.u - 128, wantV = dot.v - 128;
      EXPECT_GT(du * wantU + dv * wantV, 0.9 * std::hypot(du, dv) * std::hypot(wantU, wantV))
          << where;
      EXPECT_GT(std::hypot(du, dv), 15) << where << ": no colour left";
      for (double channel : decodedBlack(yuv.u[3], yuv.v[3])) EXPECT_LT(channel, 48) << where;
      // The black blocks stay colourless.
      EXPECT_EQ(yuv.u[0], 128);
      EXPECT_EQ(yuv.v[0], 128);
    }
}

TEST(Yuv420, ABlockOfOneColourKeepsItWhole) {
  for (int colour = 1; colour < kColourCount; ++colour) {
    const IndexedImage image{2, 2, std::vector<std::uint8_t>(4, std::uint8_t(colour))};
    const Yuv420Image yuv = toYuv420(image);
    EXPECT_NEAR(yuv.u[0], toYuv(colour).u, 0.5) << colour;
    EXPECT_NEAR(yuv.v[0], toYuv(colour).v, 0.5) << colour;
  }
}

TEST(Yuv420, TwoColoursInABlockMixByBrightness) {
  IndexedImage image{2, 2, {kLightRed, kLightBlue, kLightBlue, kLightRed}};
  const Yuv420Image yuv = toYuv420(image);
  const YuvColour red = toYuv(kLightRed), blue = toYuv(kLightBlue);
  // Red is the brighter: the mix leans its way, but lies between the two.
  EXPECT_GT(yuv.v[0], (red.v + blue.v) / 2);
  EXPECT_LT(yuv.v[0], red.v + 0.5);
  EXPECT_GT(yuv.u[0], std::min(red.u, blue.u) - 0.5);
  EXPECT_LT(yuv.u[0], std::max(red.u, blue.u) + 0.5);
}

class VideoFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("ornament-video-test-" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

// A lone dot of each colour on black, one screen pixel scaled as the video
// scales it, survives 4:2:0 and the encoder: in its own colour where it
// covers whole colour blocks (its middle at --scale 3 --aspect, all of it at
// the default 4 x 4), and the black beside it stays black.
TEST_F(VideoFile, LoneDotsDecodeInTheirOwnColours) {
  for (const auto& [scale, aspect] : {std::pair{1, true}, {3, true}, {4, false}}) {
    const ImageScale size{scale, aspect};
    Page page{};
    page[100 * kScreenWidthPx + 101] = kLightRed;  // odd column, even row
    page[60 * kScreenWidthPx + 200] = kLightBlue;
    const std::string path = (dir_ / ("dots" + std::to_string(scale) + ".mp4")).string();
    {
      VideoEncoder encoder(path, {size.width(), size.height()});
      ASSERT_EQ(encoder.error(), "");
      const Yuv420Image frame = toYuv420(scalePage(page, size));
      for (int i = 0; i < 30; ++i) ASSERT_TRUE(encoder.add(frame));
      ASSERT_TRUE(encoder.finish()) << encoder.error();
    }
    const auto video = testing::readVideo(path, {0, 29});
    ASSERT_TRUE(video);
    ASSERT_EQ(video->frameCount, 30);
    for (int k : {0, 29}) {
      const testing::RgbFrame& frame = video->kept.at(k);
      // The middle of each dot in the image.
      const auto middle = [&](int column, int row) {
        int top = 0;
        while (size.screenRow(top) < row) ++top;
        int bottom = top;
        while (bottom + 1 < size.height() && size.screenRow(bottom + 1) == row) ++bottom;
        return frame.at(column * scale + scale / 2, (top + bottom) / 2);
      };
      const std::string where = "scale " + std::to_string(scale) + " frame " + std::to_string(k);
      if (scale > 1) {
        expectColour(middle(101, 100), kLightRed, where + " red");
        expectColour(middle(200, 60), kLightBlue, where + " blue");
      }
      expectColour(frame.at(10, 10), 0, where + " black");
      // The pixels just left and right of each dot, on its top row.
      for (const auto& [column, row] : {std::pair{101, 100}, {200, 60}}) {
        int top = 0;
        while (size.screenRow(top) < row) ++top;
        for (int x : {column * scale - 1, column * scale + scale})
          for (int channel : frame.at(x, top))
            EXPECT_LT(channel, 64) << where << " beside the dot at " << column;
      }
    }
  }
}

TEST_F(VideoFile, IsH264At60FramesASecondInYuv420) {
  const std::string path = (dir_ / "plain.mp4").string();
  {
    VideoEncoder encoder(path, {320, 240});
    ASSERT_EQ(encoder.error(), "");
    const Yuv420Image black = toYuv420(scalePage(Page{}, ImageScale{1, true}));
    for (int i = 0; i < 7; ++i) ASSERT_TRUE(encoder.add(black));
    ASSERT_TRUE(encoder.finish());
  }
  const auto video = testing::readVideo(path, {});
  ASSERT_TRUE(video);
  EXPECT_EQ(video->codec, "h264");
  EXPECT_EQ(video->pixelFormat, "yuv420p");
  EXPECT_EQ(video->width, 320);
  EXPECT_EQ(video->height, 240);
  EXPECT_EQ(double(video->rateNumerator) / video->rateDenominator, 60.0);
  EXPECT_EQ(video->frameCount, 7);
  EXPECT_EQ(video->presentationTimes, (std::vector<long long>{0, 1, 2, 3, 4, 5, 6}));
}

// While the ornament is drawn a page comes back every 6th frame, in playback
// every 12th: with references reaching back that far, and no B-frames to
// come between, a cycle that repeats costs next to nothing.
TEST_F(VideoFile, ACycleOfTwelvePicturesRepeatsAlmostForFree) {
  const std::string path = (dir_ / "cycle.mp4").string();
  constexpr int kCycle = 12, kCycles = 5;
  std::vector<Yuv420Image> cycle;
  std::uint32_t seed = 1;
  for (int k = 0; k < kCycle; ++k) {
    Page page{};
    for (int dot = 0; dot < 400; ++dot) {
      seed = seed * 1664525 + 1013904223;
      page[(seed >> 8) % page.size()] = (seed & 1) ? kLightRed : kLightBlue;
    }
    cycle.push_back(toYuv420(scalePage(page, ImageScale{1, true})));
  }
  {
    VideoEncoder encoder(path, {320, 240, kCycle});
    ASSERT_EQ(encoder.error(), "");
    for (int k = 0; k < kCycle * kCycles; ++k) ASSERT_TRUE(encoder.add(cycle[k % kCycle]));
    ASSERT_TRUE(encoder.finish()) << encoder.error();
  }
  const auto video = testing::readVideo(path, {});
  ASSERT_TRUE(video);
  ASSERT_EQ(video->frameCount, kCycle * kCycles);
  EXPECT_EQ(video->pictureTypes.find('B'), std::string::npos) << video->pictureTypes;
  ASSERT_EQ(video->packetBytes.size(), std::size_t(kCycle * kCycles));
  std::vector<long long> cycleBytes(kCycles);
  for (int k = 0; k < kCycle * kCycles; ++k)
    cycleBytes[std::size_t(k / kCycle)] += video->packetBytes[std::size_t(k)];
  std::string sizes;
  for (long long bytes : cycleBytes) sizes += std::to_string(bytes) + " ";
  // The first repeat refines what the first cycle lost; after that the
  // cycle costs under a tenth of what it did.
  EXPECT_LT(cycleBytes.back() * 10, cycleBytes.front()) << sizes << video->pictureTypes;
}

}  // namespace
}  // namespace ornament
