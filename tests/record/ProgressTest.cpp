/*
 * Checks the recorder's progress display at two levels. The pure text functions are compared with
 * exact strings, while Progress objects draw into a temporary file that is read back as raw bytes,
 * control sequences included. Tests that expect drawing pass a delay of 0ms, so no test has to
 * wait. The capture is declared before the Progress that writes to it, so it outlives the
 * destructor's last output.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "record/FrameFiles.h"
#include "record/Progress.h"

namespace ornament {
namespace {

using namespace std::chrono_literals;

struct Captured {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file{std::tmpfile(), std::fclose};
  std::string text() {
    std::fflush(file.get());
    std::rewind(file.get());
    std::string all;
    // An int keeps EOF distinct from a 0xFF byte; reading to the end also leaves the position
    // where later output appends.
    for (int c; (c = std::fgetc(file.get())) != EOF;) all.push_back(char(c));
    return all;
  }
};

// Cells and percent round down, so 0.999 shows 9 of 10 cells and 99%; a share above 1 is held at
// full.
TEST(Progress, TheBarShowsTheShareDone) {
  EXPECT_EQ(Progress::bar(0, 10), "[          ] 0%");
  EXPECT_EQ(Progress::bar(0.5, 10), "[#####     ] 50%");
  EXPECT_EQ(Progress::bar(0.999, 10), "[######### ] 99%");
  EXPECT_EQ(Progress::bar(1.5, 4), "[####] 100%");
}

// The counts the messages give, the sign before the first group.
TEST(Progress, CountsAreWrittenWithTheThousandsApart) {
  // -123456 fills its groups exactly, so no comma may follow the sign; INT64_MIN cannot be negated
  // in 64 bits.
  const std::pair<std::int64_t, const char*> cases[] = {
      {0, "0"},
      {7, "7"},
      {-7, "-7"},
      {999, "999"},
      {1000, "1,000"},
      {-1000, "-1,000"},
      {100000, "100,000"},
      {-123456, "-123,456"},
      {1234567, "1,234,567"},
      {INT64_MIN, "-9,223,372,036,854,775,808"},
  };
  for (const auto& [count, text] : cases) EXPECT_EQ(withThousands(count), text) << count;
}

TEST(Progress, TheLineFitsTheTerminalsWidth) {
  const std::string what = "recording trace, whole-run GIF, video, frames";
  // The last column stays free: at 80, a 27-cell bar makes 79 characters. Narrower, the bar drops
  // to 10 cells, then the text loses its beginning, then the bar goes.
  const struct {
    int columns;
    std::string line;
  } cases[] = {
      {120, "[#######                       ] 25% recording trace, whole-run GIF, video, frames"},
      {80, "[######                     ] 25% recording trace, whole-run GIF, video, frames"},
      {60, "[##        ] 25% ...ing trace, whole-run GIF, video, frames"},
      {40, "[##        ] 25% ... GIF, video, frames"},
      {20, "[##        ] 25% .."},
      {12, "25% ...ames"},
      {5, "25% "},
      {4, "25%"},
      {1, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Progress::line(0.25, what, c.columns), c.line) << c.columns;
    EXPECT_LT(Progress::line(0.25, what, c.columns).size(), std::size_t(std::max(c.columns, 1)));
  }
  // A name with controls and wide characters neither steers the terminal nor
  // overflows it.
  EXPECT_EQ(Progress::line(1, "writing a\nb\033", 80),
            "[##############################] 100% writing a\\nb\\e");
  EXPECT_EQ(Progress::line(1, "writing /a/\xe5\x9b\xbe\xe5\x9b\xbe", 30),
            "[##########] 100% ... /a/\xe5\x9b\xbe\xe5\x9b\xbe");
  // 24 usable columns less 18 for bar and percent and 3 for dots leave 3: one two-column character
  // fits, and a second is not split.
  EXPECT_EQ(Progress::line(1, "writing \xe5\x9b\xbe\xe5\x9b\xbe\xe5\x9b\xbe", 25),
            "[##########] 100% ...\xe5\x9b\xbe");
}

TEST(Progress, DrawsInPlaceTheShareOfTheRunAndWhatIsWritten) {
  Captured err;
  {
    Progress progress(err.file.get(), RunMoment::time(1000), "video", 0ms);
    progress.update(250, 3);
    progress.writing("ornament.mp4");
  }
  // Read after the inner scope, so that the destructor's erasing is included.
  const std::string text = err.text();
  EXPECT_NE(text.find("\r[#######                       ] 25% recording video"), std::string::npos)
      << text;
  EXPECT_NE(text.find("100% writing ornament.mp4"), std::string::npos) << text;
  EXPECT_TRUE(text.ends_with("\r\033[K")) << "the bar is gone at the end";
  EXPECT_EQ(text.find('\n'), std::string::npos);
}

TEST(Progress, CountsPollsWhenTheRunStopsAtAPoll) {
  Captured err;
  Progress progress(err.file.get(), RunMoment::poll(200), "frames", 0ms);
  // 50 of 200 polls is 25%; the large time must not count.
  progress.update(999999, 50);
  EXPECT_NE(err.text().find("] 25% recording frames"), std::string::npos) << err.text();
}

TEST(Progress, SaysNothingInTheFirstSecondOrOffATerminal) {
  Captured err;
  {
    Progress quick(err.file.get(), RunMoment::time(1000), "video");
    quick.update(500, 1);
    quick.writing("x.mp4");
    Progress silent(nullptr, RunMoment::time(1000), "video", 0ms);
    silent.update(500, 1);
  }
  EXPECT_EQ(err.text(), "");
}

}  // namespace
}  // namespace ornament
