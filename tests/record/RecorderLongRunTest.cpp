// Long runs of the real ornament-record: a thousand playback cycles at the
// fastest speed, and a pause doubled two hundred times. Both end, and the
// recorder's memory stays what a short run needs.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <iostream>
#include <sstream>

#include "frame/Playback.h"
#include "tests/record/RecorderFixture.h"

extern char** environ;

namespace ornament {
namespace {

struct Measured {
  int status;
  long peakKilobytes;  // the child's peak resident set
};

class RecorderLongRun : public testing::RecorderTest {
 protected:
  Measured measure(const std::vector<std::string>& args) const {
    const pid_t pid = spawnRecorder(args);
    if (pid < 0) return {-1, 0};
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, usage.ru_maxrss};
  }
  static std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> all;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) all.push_back(line);
    return all;
  }
  // Enter at the first poll starts playback; speed keys are read at the
  // even polls, one at each.
  static std::vector<std::string> speedKeys(const std::string& key, int count) {
    std::vector<std::string> args = {"--key", "#1:enter"};
    for (int i = 1; i <= count; ++i)
      args.insert(args.end(),
                  {"--key", std::string("#").append(std::to_string(2 * i)) + ":" + key});
    return args;
  }
};

// Memory a long run may need beyond a short one: far less than a leak of a
// few hundred bytes a page would add over 6,000 pages.
constexpr long kMarginKilobytes = 1024;

// AddressSanitizer keeps freed memory in quarantine, so there a longer run
// has a larger peak without any leak; the runs must still end.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPeaksCompare = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPeaksCompare = false;
#else
constexpr bool kPeaksCompare = true;
#endif
#else
constexpr bool kPeaksCompare = true;
#endif

TEST_F(RecorderLongRun, AThousandCyclesAtTheFastestSpeedEndInFlatMemory) {
  // Five right arrows halve the pause of 23 steps down to the least, 1 step;
  // a cycle is six pages of two polls each; Esc at a speed poll ends it.
  const auto cycles = [&](int count) {
    std::vector<std::string> args = speedKeys("right", 5);
    args.insert(args.end(),
                {"--key", std::string("#").append(std::to_string(12 * count + 2)) + ":esc",
                 "--trace", out("trace").string(), "--gif-run", out("run.gif").string()});
    const Measured measured = measure(args);
    EXPECT_EQ(measured.status, 0) << read(dir_ / "stderr");
    const auto trace = lines(read(out("trace")));
    EXPECT_EQ(trace.empty() ? "" : trace.back(), "end");
    EXPECT_GE(std::count(trace.begin(), trace.end(), "wait 1"), 6 * count - 6) << count;
    return measured.peakKilobytes;
  };
  const long hundred = cycles(100);
  const long thousand = cycles(1000);
  std::cout << "peak RSS: 100 cycles " << hundred << " KB, 1,000 cycles " << thousand << " KB\n";
  if (kPeaksCompare) {
    EXPECT_LE(thousand, hundred + kMarginKilobytes);
  }
}

TEST_F(RecorderLongRun, APauseDoubledTwoHundredTimesStopsAtTheLongestAndTheRunEnds) {
  const auto lefts = [&](int count) {
    std::vector<std::string> args = speedKeys("left", count);
    // Some 24,000 virtual seconds a page once the pause is at its longest.
    args.insert(args.end(),
                {"--key", std::string("#").append(std::to_string(2 * count + 2)) + ":esc",
                 "--until", "1000000000s", "--trace", out("trace").string()});
    const Measured measured = measure(args);
    EXPECT_EQ(measured.status, 0) << read(dir_ / "stderr");
    const auto trace = lines(read(out("trace")));
    EXPECT_EQ(trace.empty() ? "" : trace.back(), "end");
    return std::make_pair(measured.peakKilobytes, trace);
  };
  const auto [few, fewTrace] = lefts(5);
  const auto [many, manyTrace] = lefts(200);
  const std::string longest = "wait " + std::to_string(kMaxPauseSteps);
  EXPECT_GE(std::count(manyTrace.begin(), manyTrace.end(), longest), 180);
  std::cout << "peak RSS: 5 left arrows " << few << " KB, 200 left arrows " << many << " KB\n";
  if (kPeaksCompare) {
    EXPECT_LE(many, few + kMarginKilobytes);
  }
}

}  // namespace
}  // namespace ornament
