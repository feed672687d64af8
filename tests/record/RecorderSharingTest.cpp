// Runs the real ornament-record for the outputs made to be shared, the loop
// video, the WebP, the framings and a later start, and decodes what it
// wrote: the video with FFmpeg, the WebP with libwebp, the PNGs with libpng,
// each compared with the pages or frames of the same run.

#include <gtest/gtest.h>

#include <cstdlib>
#include <numeric>

#include "display/Palette.h"
#include "record/FrameFiles.h"
#include "record/Framing.h"
#include "record/LoopVideo.h"
#include "tests/PngFixtures.h"
#include "tests/record/GifReader.h"
#include "tests/record/RecorderFixture.h"
#include "tests/record/VideoReader.h"
#include "tests/record/WebpReader.h"

namespace ornament {
namespace {

using testing::RecorderRun;

class RecorderSharing : public testing::RecorderTest {
 protected:
  IndexedImage png(const std::filesystem::path& path) const {
    const auto image = testing::readPalettePng(path);
    EXPECT_TRUE(image) << path;
    if (!image) return {};
    return {image->width, image->height, image->pixels};
  }
  Page page(int number) const {
    const IndexedImage image = png(out("pages") / ("page" + std::to_string(number) + ".png"));
    Page screen{};
    std::copy(image.pixels.begin(), image.pixels.end(), screen.begin());
    return screen;
  }
};

// How far a decoded frame is from a picture: the sum over its pixels of the
// largest channel's difference.
long long distance(const testing::RgbFrame& frame, const IndexedImage& picture) {
  if (frame.width != picture.width || frame.height != picture.height) return -1;
  long long total = 0;
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x) {
      const Rgb want = kPalette[picture.pixels[std::size_t(y) * picture.width + x]];
      const auto got = frame.at(x, y);
      total += std::max(
          {std::abs(got[0] - want.r), std::abs(got[1] - want.g), std::abs(got[2] - want.b)});
    }
  return total;
}

// Which of the pictures a decoded frame is nearest to.
std::size_t nearest(const testing::RgbFrame& frame, const std::vector<IndexedImage>& pictures) {
  std::size_t best = 0;
  for (std::size_t i = 1; i < pictures.size(); ++i)
    if (distance(frame, pictures[i]) < distance(frame, pictures[best])) best = i;
  return best;
}

// The loop video is the finished ornament's cycle, whole cycles for 10 s,
// in the frame asked for; the WebP is its six pages exactly, with the loop
// GIF's delays.
TEST_F(RecorderSharing, TheLoopVideoAndTheWebpAreTheFinishedCycle) {
  const RecorderRun r = run("--scale 1 --frame 1:1 --pages " + out("pages").string() + " --webp " +
                       out("loop.webp").string() + " --loop-video " + out("loop.mp4").string());
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<IndexedImage> pages;
  const PageLook square{{1, true}, FrameShape::Square1x1};
  for (int p = 1; p <= 6; ++p) pages.push_back(square.of(page(p)));

  const auto webp = testing::readWebp(out("loop.webp"));
  ASSERT_TRUE(webp);
  EXPECT_EQ(webp->loopCount, 0);
  EXPECT_TRUE(webp->lossless);
  ASSERT_EQ(webp->frames.size(), 6u);
  const int ends[] = {30, 60, 100, 130, 160, 200};
  for (int p = 1; p <= 6; ++p) {
    const IndexedImage want = scalePage(page(p), {1, false});
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < want.pixels.size(); ++i) {
      const Rgb colour = kPalette[want.pixels[i]];
      wrong += webp->frames[p - 1].canvas[i] !=
               std::array<std::uint8_t, 4>{colour.r, colour.g, colour.b, 0xFF};
    }
    EXPECT_EQ(wrong, 0u) << "page " << p;
    EXPECT_EQ(webp->frames[p - 1].endMilliseconds, ends[p - 1]) << p;
  }

  // Pages of 1/30 s are two frames each: frame k shows page (k / 2) % 6 + 1.
  std::string shown, wanted;
  const auto video = testing::readVideo(
      out("loop.mp4"), [](int) { return true; },
      [&](int k, const testing::RgbFrame& frame) {
        shown += char('0' + 1 + nearest(frame, pages));
        wanted += char('0' + loopVideoPage(k, 23));
      });
  ASSERT_TRUE(video);
  EXPECT_EQ(video->codec, "h264");
  EXPECT_EQ(video->pixelFormat, "yuv420p");
  EXPECT_EQ(video->width, 320);
  EXPECT_EQ(video->height, 320);
  EXPECT_EQ(double(video->rateNumerator) / video->rateDenominator, 60.0);
  EXPECT_EQ(video->frameCount, 600);  // 50 cycles of 0.2 s
  EXPECT_EQ(wanted.substr(0, 14), "11223344556611");
  EXPECT_EQ(shown, wanted);
}

// At half the speed a page lasts four frames and the cycle 24, beyond the
// references H.264 keeps: the loop is still the cycle, frame for frame, and
// its repeats still cost next to nothing.
TEST_F(RecorderSharing, TheLoopVideoOfASlowerCycle) {
  const RecorderRun r = run("--scale 1 --key 40.4s:left --until 42s --pages " + out("pages").string() +
                       " --loop-video " + out("slow.mp4").string());
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<IndexedImage> pages;
  for (int p = 1; p <= 6; ++p) pages.push_back(scalePage(page(p), {1, false}));
  std::string shown, wanted;
  const auto video = testing::readVideo(
      out("slow.mp4"), [](int) { return true; },
      [&](int k, const testing::RgbFrame& frame) {
        shown += char('0' + 1 + nearest(frame, pages));
        wanted += char('0' + loopVideoPage(k, 46));
      });
  ASSERT_TRUE(video);
  EXPECT_EQ(video->frameCount, 600);  // 25 cycles of 0.4 s
  EXPECT_EQ(wanted.substr(0, 10), "1111222233");
  EXPECT_EQ(shown, wanted);
  std::vector<long long> presented(video->presentationTimes.begin(),
                                   video->presentationTimes.end());
  for (std::size_t k = 0; k < presented.size(); ++k) ASSERT_EQ(presented[k], (long long)k);
  // The first cycle's frames and the last's, in the file's order.
  const auto& bytes = video->packetBytes;
  ASSERT_EQ(bytes.size(), 600u);
  const long long first = std::accumulate(bytes.begin(), bytes.begin() + 24, 0LL);
  const long long last = std::accumulate(bytes.end() - 24, bytes.end(), 0LL);
  EXPECT_LT(last * 10, first) << first << " bytes for the first cycle, " << last << " the last";
}

// Each framing's size and the picture's place in it, in the frames exactly
// and in the video as the frames have it.
TEST_F(RecorderSharing, FramingsHoldThePictureWholeInTheMiddle) {
  const std::string common = " --until 1s --scale 3 --aspect";
  const RecorderRun plain = run("--frames " + out("plain").string() + common);
  ASSERT_EQ(plain.status, 0) << plain.err;
  const IndexedImage unframed = png(out("plain") / "00059.png");
  for (const auto& [name, shape] : {std::pair{"16:9", FrameShape::Wide16x9},
                                    {"1:1", FrameShape::Square1x1},
                                    {"9:16", FrameShape::Tall9x16}}) {
    const std::string label = std::to_string(int(shape));
    const std::string frames = out("frames-" + label).string();
    const std::string video = out("video-" + label + ".mp4").string();
    const RecorderRun r =
        run("--frame " + std::string(name) + " --frames " + frames + " --video " + video + common);
    ASSERT_EQ(r.status, 0) << r.err;
    const Framing framing = framePicture(960, 720, shape);
    const IndexedImage framed = png(std::filesystem::path(frames) / "00059.png");
    EXPECT_EQ(framed, placeInFrame(unframed, shape)) << name;
    EXPECT_EQ(framed.width, framing.width) << name;
    EXPECT_EQ(framed.height, framing.height) << name;

    const auto decoded = testing::readVideo(video, {59});
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, framing.width) << name;
    EXPECT_EQ(decoded->height, framing.height) << name;
    EXPECT_EQ(decoded->frameCount, 60) << name;
    // Each lit pixel's colour where the frames have it, wherever its 2 x 2
    // colour block is all its colour; the black beside the dots black, and
    // all around.
    const auto& frame = decoded->kept.at(59);
    const auto colourAt = [&](int x, int y) {
      return framed.pixels[std::size_t(y) * framed.width + x];
    };
    int whole = 0, right = 0, bright = 0, black = 0, fringe = 0;
    for (int y = 0; y < framed.height; ++y)
      for (int x = 0; x < framed.width; ++x) {
        const int colour = colourAt(x, y);
        const auto got = frame.at(x, y);
        const bool inside = x >= framing.left && x < framing.left + 960 && y >= framing.top &&
                            y < framing.top + 720;
        if (!inside) bright += std::max({got[0], got[1], got[2]}) > 24;
        if (colour == 0) {
          ++black;
          fringe += std::max({got[0], got[1], got[2]}) >= 64;
          continue;
        }
        const int left = x & ~1, top = y & ~1;
        if (colourAt(left, top) != colour || colourAt(left + 1, top) != colour ||
            colourAt(left, top + 1) != colour || colourAt(left + 1, top + 1) != colour)
          continue;
        ++whole;
        const Rgb& want = kPalette[colour];
        right += std::abs(got[0] - want.r) < 60 && std::abs(got[1] - want.g) < 60 &&
                 std::abs(got[2] - want.b) < 60;
      }
    EXPECT_GT(whole, 1000) << name << ": a picture with dots to place";
    EXPECT_GE(right, whole * 9 / 10) << name << ": " << right << " of " << whole;
    EXPECT_EQ(bright, 0) << name;
    EXPECT_LE(fringe * 200, black) << name << ": " << fringe << " of " << black << " black pixels";
  }
}

// A later start shifts the first frame of every timeline output; the run
// itself is the same run.
TEST_F(RecorderSharing, FromShiftsTheFirstFrameOfTheTimelineOutputs) {
  const std::string common = " --until 20.5s --scale 1 --aspect";
  const RecorderRun whole = run("--frames " + out("whole").string() + common);
  ASSERT_EQ(whole.status, 0) << whole.err;
  const RecorderRun later =
      run("--from 20s --frames " + out("later").string() + " --video " + out("later.mp4").string() +
          " --gif-run " + out("later.gif").string() + common);
  ASSERT_EQ(later.status, 0) << later.err;

  ASSERT_EQ(namesIn(out("later")).size(), 30u);
  for (int k : {0, 1, 29})
    EXPECT_EQ(png(out("later") / frameFileName(k)), png(out("whole") / frameFileName(1200 + k)))
        << k;

  // Six frames in a row show six pages: the video's first is the 1200th.
  std::vector<IndexedImage> around;
  for (int k = 1198; k <= 1203; ++k) around.push_back(png(out("whole") / frameFileName(k)));
  const auto video = testing::readVideo(out("later.mp4"), {0, 1});
  ASSERT_TRUE(video);
  EXPECT_EQ(video->frameCount, 30);
  EXPECT_EQ(nearest(video->kept.at(0), around), 2u);
  EXPECT_EQ(nearest(video->kept.at(1), around), 3u);

  const auto gif = testing::readGif(out("later.gif"));
  ASSERT_TRUE(gif);
  ASSERT_FALSE(gif->frames.empty());
  EXPECT_EQ(gif->frames[0].picture, around[2]);
  EXPECT_EQ(gif->totalDelay(), 50);
}

}  // namespace
}  // namespace ornament
