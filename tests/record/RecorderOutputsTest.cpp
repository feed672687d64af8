// Runs the real ornament-record for its shared outputs and decodes what it
// wrote: the GIFs with giflib, the video with FFmpeg, the PNGs with libpng,
// each compared with the screen worked out from the run's own trace.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include "display/Palette.h"
#include "frame/Pacing.h"
#include "record/GifTiming.h"
#include "tests/PngFixtures.h"
#include "tests/record/GifReader.h"
#include "tests/record/RecorderFixture.h"
#include "tests/record/TraceScreens.h"
#include "tests/record/VideoReader.h"

namespace ornament {
namespace {

namespace fs = std::filesystem;

using testing::RecorderRun;

class RecorderOutputs : public testing::RecorderTest {
 protected:
  static Page pageOf(const testing::PaletteImage& image) {
    Page page{};
    std::copy(image.pixels.begin(), image.pixels.end(), page.begin());
    return page;
  }
};

IndexedImage asImage(const Page& page) {
  return scalePage(page, ImageScale{});
}

// The default run, every output at once, each compared with the pages and
// with the screen of the trace at its moments.
TEST_F(RecorderOutputs, TheDefaultRunInEveryForm) {
  const RecorderRun r =
      run("--trace " + out("trace").string() + " --pages " + out("pages").string() + " --gif " +
          out("loop.gif").string() + " --still " + out("still.png").string() + " --gif-run " +
          out("run.gif").string() + " --video " + out("run.mp4").string() + " --frames " +
          out("frames").string());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "") << "no progress bar off a terminal";
  EXPECT_EQ(written(), (std::vector<std::string>{"frames", "loop.gif", "pages", "run.gif",
                                                 "run.mp4", "still.png", "trace"}));
  std::vector<Page> page(kPageCount);
  for (int p = 0; p < kPageCount; ++p) {
    const auto image =
        testing::readPalettePng(out("pages") / ("page" + std::to_string(p) + ".png"));
    ASSERT_TRUE(image);
    page[p] = pageOf(*image);
  }

  // The loop: pages 1 to 6, 1/30 s each, forever.
  const auto loop = testing::readGif(out("loop.gif"));
  ASSERT_TRUE(loop);
  EXPECT_EQ(loop->loopCount, 0);
  ASSERT_EQ(loop->palette.size(), 16u);
  EXPECT_EQ(loop->palette[12], (std::array<std::uint8_t, 3>{0xFF, 0x55, 0x55}));
  ASSERT_EQ(loop->frames.size(), 6u);
  const int delays[] = {3, 3, 4, 3, 3, 4};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(loop->frames[i].picture, asImage(page[i + 1])) << i;
    EXPECT_EQ(loop->frames[i].delay, delays[i]) << i;
  }

  // The still: every dot of pages 1 to 6.
  const auto still = testing::readPalettePng(out("still.png"));
  ASSERT_TRUE(still);
  Page overlay{};
  for (int p = 1; p <= 6; ++p)
    for (std::size_t i = 0; i < overlay.size(); ++i)
      if (page[p][i]) overlay[i] = page[p][i];
  EXPECT_EQ(pageOf(*still), overlay);
  for (int p = 1; p <= 6; ++p)
    EXPECT_GT(std::count(page[p].begin(), page[p].end(), 0),
              std::count(overlay.begin(), overlay.end(), 0));

  // The moments each frame output shows: the video's and the frames' every
  // 1/60 s, the whole-run GIF's every 13th presentFrame while drawing.
  const Ticks end = kTicksPerSecond * 405 / 10;
  const std::string trace = read(out("trace"));
  std::vector<Ticks> moments;
  for (Ticks t = 0; t < end; t += kTicksPerSecond / 60) moments.push_back(t);
  const testing::TraceScreens timeline(trace, {});
  std::vector<Ticks> gifMoments;
  for (const auto& stretch : timeline.stretches())
    if (stretch.playback) gifMoments.push_back(stretch.start);
  const Ticks playbackStart = gifMoments.front();
  for (Ticks t = 0; t < playbackStart; t += 13 * kPresentFrameTicks) gifMoments.push_back(t);
  std::sort(gifMoments.begin(), gifMoments.end());
  const testing::TraceScreens atFrames(trace, moments), atGifMoments(trace, gifMoments);

  // The whole run as a GIF: as long as the run, each frame the screen at the
  // first moment that falls in its hundredth.
  const auto whole = testing::readGif(out("run.gif"));
  ASSERT_TRUE(whole);
  EXPECT_FALSE(whole->loopCount);
  EXPECT_EQ(whole->totalDelay(), 4050);
  EXPECT_GT(whole->frames.size(), 1200u);
  int start = 0;
  std::size_t next = 0;
  for (const auto& frame : whole->frames) {
    EXPECT_GE(frame.delay, 2);
    while (next < gifMoments.size() && toHundredths(gifMoments[next]) < start) ++next;
    ASSERT_LT(next, gifMoments.size());
    ASSERT_EQ(toHundredths(gifMoments[next]), start);
    ASSERT_EQ(frame.picture, asImage(atGifMoments.screens()[next])) << "at " << start;
    start += frame.delay;
  }

  // The frames: 2,430 of 1/60 s, each the screen at its moment.
  ASSERT_EQ(moments.size(), 2430u);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(out("frames")))
    names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  ASSERT_EQ(names.size(), 2430u);
  EXPECT_EQ(names.front(), "00000.png");
  EXPECT_EQ(names.back(), "02429.png");
  for (std::size_t k = 0; k < moments.size(); k += 37) {
    const auto frame = testing::readPalettePng(out("frames") / names[k]);
    ASSERT_TRUE(frame);
    ASSERT_EQ(pageOf(*frame), atFrames.screens()[k]) << names[k];
  }

  // The video: H.264, 60 frames a second, 1280 x 800 in pixels shown 5/6 as
  // wide as tall (4:3), each frame's dots in their colours where the screen
  // had them, each screen pixel 4 x 4.
  const std::set<int> sampled = {0, 700, 1500, 2429};
  const auto video = testing::readVideo(out("run.mp4"), sampled);
  ASSERT_TRUE(video);
  EXPECT_EQ(video->codec, "h264");
  EXPECT_EQ(video->pixelFormat, "yuv420p");
  EXPECT_EQ(video->width, 1280);
  EXPECT_EQ(video->height, 800);
  EXPECT_EQ(video->pixelAspect, (std::pair{5, 6}));
  EXPECT_EQ(double(video->rateNumerator) / video->rateDenominator, 60.0);
  EXPECT_EQ(video->frameCount, 2430);
  for (int k : sampled) {
    const Page& screen = atFrames.screens()[k];
    const testing::RgbFrame& frame = video->kept.at(k);
    int lit = 0, right = 0;
    for (int y = 0; y < kScreenHeightPx; ++y) {
      for (int x = 0; x < kScreenWidthPx; ++x) {
        const int colour = screen[y * kScreenWidthPx + x];
        if (colour == 0) continue;
        ++lit;
        const auto got = frame.at(x * 4 + 1, y * 4 + 2);
        const Rgb& want = kPalette[colour];
        right += std::abs(got[0] - want.r) < 60 && std::abs(got[1] - want.g) < 60 &&
                 std::abs(got[2] - want.b) < 60;
      }
    }
    EXPECT_GE(right, lit * 97 / 100) << "frame " << k << ": " << right << " of " << lit;
  }
}

TEST_F(RecorderOutputs, TheLoopTakesThePauseInForceWhenTheRunEnds) {
  // Enter at the first frame leaves the first six dots on page 1; the left arrow in
  // playback doubles the pause to 46 steps, 2/30 s a page.
  const RecorderRun r = run("--key '#1:enter' --key '#2:left' --until '#6' --gif " +
                       out("loop.gif").string() + " --pages " + out("pages").string());
  ASSERT_EQ(r.status, 0) << r.err;
  const auto page1 = testing::readPalettePng(out("pages") / "page1.png");
  const auto loop = testing::readGif(out("loop.gif"));
  ASSERT_TRUE(page1 && loop);
  EXPECT_GT(std::count_if(page1->pixels.begin(), page1->pixels.end(), [](int c) { return c; }), 0);
  // Pages 2 to 6 are blank alike: one frame shows them all.
  ASSERT_EQ(loop->frames.size(), 2u);
  EXPECT_EQ(loop->frames[0].picture, asImage(pageOf(*page1)));
  EXPECT_EQ(loop->frames[1].picture, asImage(Page{}));
  EXPECT_EQ(loop->frames[0].delay, 6);
  EXPECT_EQ(loop->totalDelay(), 40);
  EXPECT_EQ(loop->loopCount, 0);
}

TEST_F(RecorderOutputs, ScaleAndAspectEnlargeEveryImage) {
  const RecorderRun r =
      run("--until 0.5s --scale 2 --aspect --gif " + out("loop.gif").string() + " --still " +
          out("still.png").string() + " --gif-run " + out("run.gif").string() + " --frames " +
          out("frames").string() + " --video " + out("run.mp4").string());
  ASSERT_EQ(r.status, 0) << r.err;
  const auto loop = testing::readGif(out("loop.gif"));
  const auto whole = testing::readGif(out("run.gif"));
  const auto still = testing::readPalettePng(out("still.png"));
  const auto frame = testing::readPalettePng(out("frames") / "00010.png");
  const auto video = testing::readVideo(out("run.mp4"), {});
  ASSERT_TRUE(loop && whole && still && frame && video);
  for (auto [width, height] : {std::pair{loop->width, loop->height},
                               {whole->width, whole->height},
                               {still->width, still->height},
                               {frame->width, frame->height},
                               {video->width, video->height}}) {
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
  }
  EXPECT_EQ(video->frameCount, 30);
  EXPECT_EQ(whole->totalDelay(), 50);
}

// The encoder's threads follow the frame, not the machine: a video made on
// one core has the bytes of one made on all of them.
TEST_F(RecorderOutputs, TheVideoHasTheSameBytesOnOneCoreAsOnMany) {
  const RecorderRun many = run("--until 3s --video " + out("many.mp4").string());
  ASSERT_EQ(many.status, 0) << many.err;
  const std::string command = "taskset -c 0 " + std::string(ORNAMENT_RECORD) +
                              " --until 3s --video " + out("one.mp4").string() + " </dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string bytes = read(out("many.mp4"));
  EXPECT_GT(bytes.size(), 1000u);
  EXPECT_TRUE(bytes == read(out("one.mp4")));
}

}  // namespace
}  // namespace ornament
