// Runs the real ornament-record and looks at what it wrote.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

#include "display/Clock.h"
#include "display/Palette.h"
#include "tests/PngFixtures.h"
#include "tests/record/RecorderFixture.h"

namespace ornament {
namespace {

namespace fs = std::filesystem;

using testing::RecorderRun;

class Recorder : public testing::RecorderTest {
 protected:
  static std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> all;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) all.push_back(line);
    return all;
  }
};

TEST_F(Recorder, TraceBeginsWithStartUpAndTheFirstStep) {
  const RecorderRun r = run("--until '#2' --trace -");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> expected = {
      "text 1",
      "clear text",
      "pages 1 0",
      "clear 1",
      "colour 7",
      "window 0 1 600 400",
      "clear 1",
      "plot 1 75.0000153 76 9 40 162",
      "plot 1 75.4865799 75.9681091 9 40 162",
      "plot 1 75.9606705 75.8735275 9 40 162",
      "plot 1 75.0000153 76 9 40 162",
      "plot 1 74.5134583 75.9681244 9 40 162",
      "plot 1 74.03936 75.873558 9 39 162",
      "pages 0 0",
      "copy 0 0",
      "poll -",
  };
  const auto got = lines(r.out);
  ASSERT_GE(got.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + expected.size()), expected);
  // Switched off before the second poll: the second frame's page switch and
  // copy happened, its poll did not.
  EXPECT_EQ(got.back(), "copy 1 0");
}

TEST_F(Recorder, EnterAtTheFirstPollStartsPlaybackAndEscEndsIt) {
  const RecorderRun r = run("--key '#1:enter' --key '#2:right' --key '#4:esc' --trace -");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto got = lines(r.out);
  // Polls 2 and 4 are the speed polls of playback's first two cycles.
  const std::vector<std::string> tail = {"pages 0 0", "copy 0 0", "poll 13", "copy 1 0",
                                         "poll 0:77", "wait 12",  "poll -",  "copy 2 0",
                                         "poll 27",   "end"};
  ASSERT_GE(got.size(), tail.size());
  EXPECT_EQ(std::vector<std::string>(got.end() - tail.size(), got.end()), tail);
  EXPECT_EQ(std::count_if(got.begin(), got.end(), [](auto& l) { return l.starts_with("plot"); }),
            6);
}

TEST_F(Recorder, TimedKeysArriveOnTheVirtualClock) {
  // Frame k ends at k/420 s: a key at 0.01 s (frame 4.2) is read by the 5th poll.
  const RecorderRun r = run("--key 0.01s:enter --until '#7' --trace -");
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> polls;
  for (const auto& line : lines(r.out))
    if (line.starts_with("poll")) polls.push_back(line);
  EXPECT_EQ(polls, (std::vector<std::string>{"poll -", "poll -", "poll -", "poll -", "poll 13",
                                             "poll -"}));
}

// Keys at a time are typed as a person types them while playback runs at
// its default speed (from 40.26 s, a page every 1/30 s): each acts at the
// first poll that acts on it.
struct TypedKeyCase {
  const char* what;
  const char* keys;
  bool ends;                         // the run ends (else it is switched off at 44 s)
  std::vector<std::uint64_t> waits;  // the pauses from the keys' page on
};

void PrintTo(const TypedKeyCase& c, std::ostream* out) {
  *out << c.what;
}

class TypedKeys : public testing::RecorderTest,
                  public ::testing::WithParamInterface<TypedKeyCase> {};

TEST_P(TypedKeys, ActAtTheFirstPollThatActsOnThem) {
  const TypedKeyCase& c = GetParam();
  const RecorderRun r = run(std::string(c.keys) + " --until 44s --trace -");
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::uint64_t> waits;
  bool ended = false;
  for (std::istringstream in(r.out); !in.eof();) {
    std::string line;
    std::getline(in, line);
    if (line.starts_with("wait ")) waits.push_back(std::stoull(line.substr(5)));
    ended = ended || line == "end";
  }
  EXPECT_EQ(ended, c.ends);
  // The drawing's 16,911 frames of 23 ticks, then pages of 322 ticks until
  // 43 s: the pauses before the keys' page.
  const std::size_t before = (43 * kTicksPerSecond - 16911 * 23) / 322 + 1;
  ASSERT_GE(waits.size(), before + c.waits.size());
  const std::vector<std::uint64_t> from(waits.begin() + before,
                                        waits.begin() + before + c.waits.size());
  EXPECT_EQ(from, c.waits);
  // An ending key ends the run when the page it was typed on has had its
  // time: no pause after the one that follows it.
  if (c.ends) {
    EXPECT_EQ(waits.size(), before + c.waits.size());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Recorder, TypedKeys,
    ::testing::Values(TypedKeyCase{"one Enter ends the run", "--key 43s:enter", true, {23}},
                      TypedKeyCase{"one Esc ends the run", "--key 43s:esc", true, {}},
                      TypedKeyCase{"one arrow changes the speed from the next page",
                                   "--key 43s:right",
                                   false,
                                   {12, 12, 12}},
                      TypedKeyCase{"three quick arrows count three times",
                                   "--key 43s:left --key 43.001s:left --key 43.002s:left",
                                   false,
                                   {46, 92, 184, 184}},
                      TypedKeyCase{"Enter held at 25 a second ends the run",
                                   "--key 43s:enter --key 43.04s:enter --key 43.08s:enter",
                                   true,
                                   {23}}));

TEST_F(Recorder, WritesTheEightPagesAsPalettePngs) {
  const RecorderRun r = run("--pages " + (out_ / "pages").string());
  ASSERT_EQ(r.status, 0) << r.err;
  int drawnPages = 0;
  for (int page = 0; page < 8; ++page) {
    const auto image =
        testing::readPalettePng(out_ / "pages" / ("page" + std::to_string(page) + ".png"));
    ASSERT_TRUE(image) << page;
    EXPECT_EQ(image->width, 320);
    EXPECT_EQ(image->height, 200);
    ASSERT_EQ(image->palette.size(), 16u);
    for (int c = 0; c < 16; ++c)
      EXPECT_EQ(image->palette[c],
                (std::array<std::uint8_t, 3>{kPalette[c].r, kPalette[c].g, kPalette[c].b}));
    std::set<int> colours(image->pixels.begin(), image->pixels.end());
    if (page >= 1 && page <= 6) {
      EXPECT_EQ(colours, (std::set<int>{0, 9, 12})) << page;
      ++drawnPages;
    }
    if (page == 7) {
      EXPECT_EQ(colours, (std::set<int>{0}));
    }
  }
  EXPECT_EQ(drawnPages, 6);
}

TEST_F(Recorder, BadArgumentsExitWith2AndWriteNothing) {
  const std::string trace = (out_ / "trace.txt").string(), pages = (out_ / "pages").string();
  const std::string cases[] = {
      "--until never",
      "--key '#1:return'",
      "--bogus",
      "--pages " + pages + " --key",
  };
  for (const std::string& bad : cases) {
    const RecorderRun r = run("--trace " + trace + " --pages " + pages + " " + bad);
    EXPECT_EQ(r.status, 2) << bad;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_TRUE(r.out.empty());
    EXPECT_EQ(written(), std::vector<std::string>{}) << bad;
  }
}

TEST_F(Recorder, AnExistingTraceIsReplacedWholeAndNoTemporaryIsLeft) {
  const fs::path trace = out_ / "trace.txt";
  std::ofstream(trace) << "old\n";
  ASSERT_EQ(run("--until '#1' --trace " + trace.string()).status, 0);
  const auto got = lines(read(trace));
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.front(), "text 1");
  EXPECT_EQ(written(), std::vector<std::string>{"trace.txt"});
}

TEST_F(Recorder, HelpPrintsUsage) {
  const RecorderRun r = run("--help");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("usage: ornament-record"), std::string::npos);
  EXPECT_NE(r.out.find("--until"), std::string::npos);
}

}  // namespace
}  // namespace ornament
