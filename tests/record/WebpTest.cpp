// The playback cycle as an animated WebP, read back with libwebp's decoder.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "display/Palette.h"
#include "record/LoopGif.h"
#include "record/LoopWebp.h"
#include "tests/TestSupport.h"
#include "tests/record/WebpReader.h"

namespace ornament {
namespace {

namespace fs = std::filesystem;

class LoopWebp : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = fs::temp_directory_path() /
            ("ornament-webp-" + std::to_string(getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".webp");
    // Page p holds p dots along its own row, in light blue or light red, so
    // that no two pages are alike; page 0 and 7 hold a dot that must not show.
    auto& display = machine_.display;
    display.setScreenPages(1, 0);
    display.setWindow(0, 0, 319, 199);
    for (int page = 0; page <= 7; ++page) {
      display.setScreenPages(page, 0);
      const int dots = page >= 1 && page <= 6 ? page : 1;
      for (int dot = 0; dot < dots; ++dot)
        display.plotPoint(float(10 + 30 * dot + page), float(20 * page + 5), page % 2 ? 9 : 12);
    }
  }
  void TearDown() override { fs::remove(path_); }

  testing::Machine machine_;
  fs::path path_;
};

void expectShows(const testing::WebpFrame& frame, const IndexedImage& page, int number) {
  ASSERT_EQ(frame.canvas.size(), page.pixels.size());
  std::size_t wrong = 0;
  for (std::size_t i = 0; i < page.pixels.size(); ++i) {
    const Rgb want = kPalette[page.pixels[i]];
    wrong += frame.canvas[i] != std::array<std::uint8_t, 4>{want.r, want.g, want.b, 0xFF};
  }
  EXPECT_EQ(wrong, 0u) << "page " << number;
}

// The six frames are pages 1 to 6 pixel for pixel, with the loop GIF's delays
// in milliseconds, and the animation loops forever, lossless.
TEST_F(LoopWebp, FramesArePagesOneToSixWithTheLoopGifsDelays) {
  for (const auto& [pause, scale] :
       {std::pair{std::uint64_t(23), ImageScale{1, false}}, {46, ImageScale{2, true}}}) {
    const Screen& screen = machine_.display.screen();
    const Status written = writeLoopWebp(screen, pause, scale, path_.string());
    ASSERT_TRUE(written) << written.error();
    const auto webp = testing::readWebp(path_.string());
    ASSERT_TRUE(webp);
    EXPECT_EQ(webp->width, scale.width());
    EXPECT_EQ(webp->height, scale.height());
    EXPECT_EQ(webp->loopCount, 0);
    EXPECT_TRUE(webp->lossless);
    ASSERT_EQ(webp->frames.size(), 6u) << pause;
    const auto starts = loopGifStarts(pause);
    for (int page = 1; page <= 6; ++page) {
      expectShows(webp->frames[page - 1], scalePage(screen.page(page), scale), page);
      EXPECT_EQ(webp->frames[page - 1].endMilliseconds, starts[page] * 10) << page;
    }
  }
}

// The ANIM chunk's background, in the file's own Blue, Green, Red, Alpha
// order: opaque black, which a viewer that paints it shows around the frames.
TEST_F(LoopWebp, TheBackgroundIsOpaqueBlack) {
  const Status written = writeLoopWebp(machine_.display.screen(), 23, {1, false}, path_.string());
  ASSERT_TRUE(written) << written.error();
  std::ifstream in(path_, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  const std::size_t anim = bytes.find("ANIM");
  ASSERT_NE(anim, std::string::npos);
  ASSERT_GE(bytes.size(), anim + 14);
  // The fourcc, the chunk's size (6), the colour, the loop count (0: forever).
  EXPECT_EQ(bytes.substr(anim + 4, 4), std::string("\x06\0\0\0", 4));
  EXPECT_EQ(bytes.substr(anim + 8, 4), std::string("\0\0\0\xff", 4));
  EXPECT_EQ(bytes.substr(anim + 12, 2), std::string("\0\0", 2));
}

TEST_F(LoopWebp, AFileThatCannotBeMadeIsNamedAndNothingIsLeft) {
  const fs::path missing = path_.parent_path() / "no-such-folder-for-ornament" / "loop.webp";
  const Status problem = writeLoopWebp(machine_.display.screen(), 23, {1, false}, missing.string());
  ASSERT_FALSE(problem);
  EXPECT_NE(problem.error().find(missing.string()), std::string::npos) << problem.error();
  EXPECT_FALSE(fs::exists(missing.parent_path()));
}

}  // namespace
}  // namespace ornament
