// The places of the real ornament-record as people name them in a hurry,
// two runs aimed at one place at once, and the runs after one that was
// killed where it could not clean up.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <string_view>
#include <thread>

#include "tests/record/RecorderFixture.h"

namespace ornament {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class RecorderRuns : public testing::RecorderTest {
 protected:
  std::string err() const { return read(dir_ / "stderr"); }
  // Everything under out/, hidden names too, as paths relative to it.
  std::vector<std::string> everything() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(out_))
      names.push_back(fs::relative(entry.path(), out_).string());
    std::sort(names.begin(), names.end());
    return names;
  }
  static int filesIn(const fs::path& folder) {
    std::error_code ignored;
    return int(std::distance(fs::directory_iterator(folder, ignored), {}));
  }
};

TEST_F(RecorderRuns, AFolderNamedWithTrailingSlashesIsMadeWithTheRunsOtherOutputs) {
  const struct {
    const char* option;
    std::string name, made;
    int files;
  } cases[] = {
      {"--frames", "frames/", "frames", 30}, {"--frames", "pg//", "pg", 30},
      {"--frames", "./dot/.", "dot", 30},    {"--frames", "a/b/", "a/b", 30},
      {"--pages", "pages/", "pages", 8},     {"--pages", "c/d//.", "c/d", 8},
  };
  for (const auto& one : cases) {
    fs::remove_all(out_);
    fs::create_directories(out_);
    // Relative names, as typed, from out/.
    const int status =
        statusOf(spawn({"sh", "-c", "cd \"$0\" && exec \"$@\"", out_.string(), ORNAMENT_RECORD,
                        "--until", "0.5s", one.option, one.name, "--gif", "g.gif"}));
    EXPECT_EQ(status, 0) << one.name << ": " << err();
    EXPECT_EQ(filesIn(out(one.made)), one.files) << one.name;
    EXPECT_TRUE(fs::is_regular_file(out("g.gif"))) << one.name;
  }
}

TEST_F(RecorderRuns, WhatCannotBeMadeIsRefusedBeforeTheRun) {
  fs::create_symlink("missing", out("dangling"));
  fs::create_symlink("a.gif", out("l.gif"));
  std::ofstream(out("h1")) << "kept";
  fs::create_hard_link(out("h1"), out("h2"));
  const std::vector<std::string> cases[] = {
      {"--frames", out("dangling")},
      {"--pages", out("dangling")},
      {"--frames", out("x") / ".."},
      {"--gif", out("a.gif"), "--still", out("l.gif")},
      {"--gif", out("h1"), "--still", out("h2")},
      {"--gif", "-"},
      {"--still", "-"},
      {"--video", "-"},
  };
  const std::vector<std::string> before = everything();
  for (const auto& args : cases) {
    std::vector<std::string> run = {"sh",
                                    "-c",
                                    "cd \"$0\" && exec \"$@\"",
                                    out_,
                                    ORNAMENT_RECORD,
                                    "--until",
                                    "0.5s",
                                    "--trace",
                                    out("trace")};
    run.insert(run.end(), args.begin(), args.end());
    EXPECT_EQ(statusOf(spawn(run)), 2) << args[1] << ": " << err();
    const std::string said = err();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_EQ(everything(), before) << args[1];
  }
  EXPECT_EQ(read(out("h1")), "kept");
}

// Starts the recorder, waits until it is well under way (what it makes
// shows: a folder's files, a file's temporary taking room), and kills it.
TEST_F(RecorderRuns, ARunAfterOneKilledAtARandomMomentFindsNothingInItsWay) {
  const char* given = std::getenv("ORNAMENT_TEST_SEED");
  const unsigned seed = given ? unsigned(std::stoul(given)) : std::random_device{}();
  std::cout << "seed " << seed << " (ORNAMENT_TEST_SEED replays it)\n";
  std::mt19937 random(seed);
  fs::create_directories(out("kept"));
  const std::vector<std::string> kinds[] = {
      {"--video", out("run.mp4")},
      {"--trace", out("trace")},
      {"--frames", out("kept")},
      {"--frames", out("new")},
      {"--gif-run", out("run.gif"), "--pages", out("pages")},
  };
  for (const auto& kind : kinds) {
    for (int round = 0; round < 2; ++round) {
      std::vector<std::string> args = {"--until", "40s"};
      args.insert(args.end(), kind.begin(), kind.end());
      const pid_t pid = spawnRecorder(args);
      std::this_thread::sleep_for(std::chrono::milliseconds(random() % 600));
      kill(pid, SIGKILL);
      statusOf(pid);
    }
    // The next run into the same places.
    std::vector<std::string> args = {"--until", "0.5s"};
    args.insert(args.end(), kind.begin(), kind.end());
    EXPECT_EQ(runWith(args), 0) << kind[0] << ": " << err();
    for (const std::string& name : everything()) {
      EXPECT_EQ(name.find(".tmp"), std::string::npos) << kind[0] << " left " << name;
      EXPECT_NE(fs::path(name).filename().string()[0], '.') << kind[0] << " left " << name;
    }
    EXPECT_EQ(strayTemporaries(), 0);
    if (kind[0] == "--frames") {
      EXPECT_EQ(filesIn(kind[1]), 30);
    }
  }
}

TEST_F(RecorderRuns, TwoRunsIntoOneFolderLeaveOneRunsWholeResult) {
  for (bool exists : {false, true, false, true}) {
    fs::remove_all(out("frames"));
    if (exists) fs::create_directories(out("frames"));
    const pid_t longer = spawnRecorder({"--until", "3s", "--frames", out("frames")});
    const pid_t shorter = spawnRecorder({"--until", "2s", "--frames", out("frames")});
    const int longerEnded = statusOf(longer), shorterEnded = statusOf(shorter);
    // One is refused, at its start or at its end; the other's frames are all
    // there is.
    EXPECT_EQ((longerEnded == 0) + (shorterEnded == 0), 1) << longerEnded << " " << shorterEnded;
    EXPECT_EQ(filesIn(out("frames")), longerEnded == 0 ? 180 : 120);
    EXPECT_EQ(everything().size(), std::size_t(filesIn(out("frames")) + 1));
  }
}

// Whether `signal` is in one of the process's signal masks as /proc tells
// them: "SigIgn" (ignored) or "SigCgt" (caught).
bool inSignalMask(pid_t pid, std::string_view mask, int signal) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  const std::string field = std::string(mask) + ":";
  for (std::string line; std::getline(status, line);)
    if (line.starts_with(field))
      return (std::stoull(line.substr(field.size()), nullptr, 16) >> (signal - 1)) & 1;
  return false;
}
bool ignores(pid_t pid, int signal) {
  return inSignalMask(pid, "SigIgn", signal);
}
bool catches(pid_t pid, int signal) {
  return inSignalMask(pid, "SigCgt", signal);
}

TEST_F(RecorderRuns, ASignalTheParentIgnoresStaysIgnored) {
  // A shell without job control runs a background job with SIGINT ignored.
  const pid_t shell =
      spawn({"sh", "-c", "\"$@\" & echo $! >\"$0\"; wait $!", (dir_ / "pid").string(),
             ORNAMENT_RECORD, "--until", "10s", "--frames", out("frames")});
  pid_t pid = 0;
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while ((pid == 0 || !catches(pid, SIGTERM)) && std::chrono::steady_clock::now() < deadline) {
    std::ifstream(dir_ / "pid") >> pid;
    std::this_thread::sleep_for(5ms);
  }
  ASSERT_TRUE(pid > 0 && catches(pid, SIGTERM)) << "the recorder never started";
  EXPECT_TRUE(ignores(pid, SIGINT));
  kill(pid, SIGINT);
  EXPECT_EQ(statusOf(shell), 0) << err();
  EXPECT_EQ(filesIn(out("frames")), 600);
}

}  // namespace
}  // namespace ornament
