// The real ornament-record at the machine's limits: a file size, memory, CPU
// or stack limit, and every signal that would end it. However it ends, it
// says why in one line and leaves neither an output nor a temporary.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <thread>

#include "tests/record/RecorderFixture.h"

namespace ornament {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class RecorderLimits : public testing::RecorderTest {
 protected:
  // The recorder run under `limits`, shell commands such as "ulimit -f 40".
  int runLimited(const std::string& limits, const std::vector<std::string>& args,
                 int* signal = nullptr) const {
    std::vector<std::string> command = {"sh", "-c", limits + " && exec \"$0\" \"$@\"",
                                        ORNAMENT_RECORD};
    command.insert(command.end(), args.begin(), args.end());
    return statusOf(spawn(std::move(command)), signal);
  }
  // The exit status, or -1 with the signal that ended it.
  static int statusOf(pid_t pid, int* signal = nullptr) {
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -2;
    if (WIFSIGNALED(status)) {
      if (signal) *signal = WTERMSIG(status);
      EXPECT_FALSE(WCOREDUMP(status)) << "a core dumped by " << strsignal(WTERMSIG(status));
      return -1;
    }
    return WEXITSTATUS(status);
  }
  std::string err() const { return read(dir_ / "stderr"); }
  int errLines() const {
    const std::string text = err();
    return int(std::count(text.begin(), text.end(), '\n'));
  }
  void expectNothingLeft(const std::string& what) const {
    EXPECT_EQ(written(), std::vector<std::string>{}) << what;
    EXPECT_EQ(strayTemporaries(), 0) << what;
  }
};

TEST_F(RecorderLimits, AFileSizeLimitIsAWriteErrorThatLeavesNothing) {
  // 40 blocks of 1 kB: each of these outputs passes it within 10 s of the run.
  const std::vector<std::string> cases[] = {
      {"--trace", out("trace")},
      {"--gif-run", out("run.gif")},
      {"--video", out("run.mp4")},
      {"--still", out("still.png"), "--scale", "8"},
  };
  for (const auto& args : cases) {
    std::vector<std::string> all = {"--until", "10s", "--pages", out("pages")};
    all.insert(all.end(), args.begin(), args.end());
    int signal = 0;
    EXPECT_EQ(runLimited("ulimit -f 40", all, &signal), 1)
        << args[0] << " ended by " << strsignal(signal) << ": " << err();
    EXPECT_EQ(errLines(), 1) << err();
    EXPECT_NE(err().find(args[1]), std::string::npos) << err();
    EXPECT_NE(err().find(std::strerror(EFBIG)), std::string::npos) << err();
    expectNothingLeft(args[0]);
  }
}

// AddressSanitizer reserves terabytes of address space for its shadow, more
// than any memory limit leaves: under it the recorder cannot even start.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMemoryLimitsApply = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kMemoryLimitsApply = false;
#else
constexpr bool kMemoryLimitsApply = true;
#endif
#else
constexpr bool kMemoryLimitsApply = true;
#endif

TEST_F(RecorderLimits, AMemoryLimitEndsTheRunInOneLineAndLeavesNothing) {
  if (!kMemoryLimitsApply) GTEST_SKIP() << "AddressSanitizer needs more address space";
  // How much the video needs depends on the machine (x264 makes a thread a
  // core): some of these limits let it through, whole; the smallest never.
  int refused = 0;
  for (const char* kilobytes : {"100000", "150000", "200000", "250000", "300000", "400000"}) {
    int signal = 0;
    const int status =
        runLimited(std::string("ulimit -v ") + kilobytes,
                   {"--until", "2s", "--video", out("run.mp4"), "--trace", out("trace")}, &signal);
    ASSERT_NE(status, -1) << kilobytes << " kB: ended by " << strsignal(signal) << ": " << err();
    EXPECT_EQ(strayTemporaries(), 0) << kilobytes;
    if (status == 0) {
      EXPECT_EQ(written(), (std::vector<std::string>{"run.mp4", "trace"})) << kilobytes;
      fs::remove(out("run.mp4"));
      fs::remove(out("trace"));
      continue;
    }
    ++refused;
    EXPECT_EQ(status, 1) << kilobytes << ": " << err();
    // One line of ours that says so, whether the encoder could not be loaded
    // or ran out on the way (x264's own words held back).
    std::vector<std::string> lines;
    std::istringstream said(err());
    for (std::string line; std::getline(said, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 1u) << kilobytes << ": " << err();
    EXPECT_TRUE(lines.back().starts_with("ornament-record: ")) << err();
    EXPECT_NE(lines.back().find("out of memory"), std::string::npos) << err();
    expectNothingLeft(kilobytes);
  }
  EXPECT_GE(refused, 1);
}

TEST_F(RecorderLimits, ACpuLimitEndsTheRunByItsSignalAndLeavesNothing) {
  // One second of CPU time, then SIGXCPU (SIGKILL only at the hard limit);
  // the run would take far longer.
  int signal = 0;
  EXPECT_EQ(runLimited("ulimit -S -t 1",
                       {"--until", "1500s", "--video", out("run.mp4"), "--frames", out("frames")},
                       &signal),
            -1)
      << err();
  EXPECT_EQ(signal, SIGXCPU) << strsignal(signal);
  EXPECT_EQ(errLines(), 1) << err();
  EXPECT_NE(err().find("interrupted"), std::string::npos) << err();
  expectNothingLeft("SIGXCPU");
}

TEST_F(RecorderLimits, ASmallStackTakesAWholeRun) {
  const std::vector<std::string> args = {
      "--until", "3s",           "--trace",  out("trace"), "--gif",     out("loop.gif"),
      "--still", out("s.png"),   "--pages",  out("pages"), "--gif-run", out("run.gif"),
      "--video", out("run.mp4"), "--frames", out("frames")};
  int signal = 0;
  EXPECT_EQ(runLimited("ulimit -s 500", args, &signal), 0)
      << "ended by " << strsignal(signal) << ": " << err();
  EXPECT_EQ(written().size(), 7u);
}

TEST_F(RecorderLimits, EverySignalThatWouldEndTheRunLeavesNothing) {
  for (int signal : {SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGXCPU,
                     SIGRTMIN, SIGRTMAX}) {
    const std::string what = strsignal(signal);
    const pid_t pid =
        spawnRecorder({"--until", "1500s", "--trace", out("trace"), "--frames", out("frames")});
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (filesUnderWay() < 5 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(5ms);
    ASSERT_GE(filesUnderWay(), 5) << what << ": the recording never got going";
    kill(pid, signal);
    int ended = 0;
    EXPECT_EQ(statusOf(pid, &ended), -1) << what << ": " << err();
    EXPECT_EQ(ended, signal) << what;
    EXPECT_EQ(errLines(), 1) << what << ": " << err();
    EXPECT_NE(err().find("interrupted"), std::string::npos) << what << ": " << err();
    expectNothingLeft(what);
  }
}

TEST_F(RecorderLimits, AQuitOnATerminalTakesTheProgressBarAway) {
  int controller = -1, terminal = -1;
  ASSERT_EQ(openpty(&controller, &terminal, nullptr, nullptr, nullptr), 0);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_adddup2(&files, terminal, 2);
  posix_spawn_file_actions_addclose(&files, controller);
  std::string program = ORNAMENT_RECORD, until = "--until", end = "1000s", video = "--video",
              path = out("run.mp4");
  char* argv[] = {program.data(), until.data(), end.data(), video.data(), path.data(), nullptr};
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, argv[0], &files, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&files);
  close(terminal);
  // What the terminal shows, read until the recorder has closed it.
  std::string shown;
  const auto readFor = [&](std::chrono::milliseconds most) {
    pollfd ready{controller, POLLIN, 0};
    char buffer[4096];
    if (poll(&ready, 1, int(most.count())) <= 0) return false;
    const ssize_t n = ::read(controller, buffer, sizeof buffer);
    if (n <= 0) return false;
    shown.append(buffer, std::size_t(n));
    return true;
  };
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (shown.find("% recording video") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline)
    readFor(100ms);
  ASSERT_NE(shown.find("% recording video"), std::string::npos) << shown;
  kill(pid, SIGQUIT);
  while (readFor(30s)) {
  }
  close(controller);
  int signal = 0;
  EXPECT_EQ(statusOf(pid, &signal), -1) << shown;
  EXPECT_EQ(signal, SIGQUIT);
  // The bar erased, then the one line.
  const std::size_t line = shown.rfind("ornament-record: ");
  ASSERT_NE(line, std::string::npos) << shown;
  EXPECT_GT(line, shown.rfind("recording video"));
  EXPECT_EQ(shown.substr(line - 4, 4), "\r\033[K") << shown;
  EXPECT_NE(shown.find("interrupted", line), std::string::npos) << shown;
  expectNothingLeft("SIGQUIT");
}

}  // namespace
}  // namespace ornament
