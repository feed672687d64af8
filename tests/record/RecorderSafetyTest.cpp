// The real ornament-record interrupted, pointed at pipes and full devices of
// the test's own, and given bad values: whole files or none, one line.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <random>
#include <sstream>
#include <thread>

#include "base/PrintableText.h"
#include "tests/record/GifReader.h"
#include "tests/record/RecorderFixture.h"

extern char** environ;

namespace ornament {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The tests share one pattern: start the recorder as a child process, wait for it, then judge it
// by its wait status, by the text in the stderr and stdout files under dir_, and by what written()
// and strayTemporaries() find on disk. err() and stdOut() read those files, so they tell the whole
// story only after wait() has returned.
class RecorderSafety : public testing::RecorderTest {
 protected:
  // Starts the recorder with standard output and error to files.
  pid_t start(const std::vector<std::string>& args) { return spawnRecorder(args); }
  // Returns the raw wait status, not an exit code, so that callers can tell an end by signal from
  // an ordinary exit. It blocks for as long as the child runs.
  static int wait(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
  }
  // An exit code lies between 0 and 255, so -1 for a run ended by a signal cannot be mistaken for
  // one.
  int runWith(const std::vector<std::string>& args) {
    const int status = wait(start(args));
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Runs the recorder in a mount namespace of its own, with a tmpfs mounted
  // (with `mountOptions`) at `where` for it alone; -1 when this machine
  // cannot make one (no unshare, not root).
  int runOnOwnMount(const std::string& mountOptions, const fs::path& where,
                    const std::vector<std::string>& args) {
    // The second "sh" becomes $0, so the mount options are $1 and the folder $2. After "shift 2"
    // only the recorder's path and its arguments are left in "$@", and the quotes keep each
    // argument whole. Because of exec the recorder replaces the shell, and the status waited for
    // is its own. 111 marks a mount that failed.
    std::vector<std::string> all = {
        "unshare",
        "-m",
        "sh",
        "-c",
        "mount -t tmpfs -o \"$1\" tmpfs \"$2\" || exit 111; shift 2; exec \"$@\"",
        "sh",
        mountOptions,
        where.string(),
        ORNAMENT_RECORD};
    // Appended after the recorder's path, these become the recorder's own arguments, not the
    // shell's.
    all.insert(all.end(), args.begin(), args.end());
    const pid_t pid = spawn(std::move(all));
    if (pid < 0) return -1;
    // An end by signal gives -2, apart from -1, because callers skip the test on -1 and must not
    // skip when the recorder was killed.
    const int status = wait(pid);
    if (!WIFEXITED(status)) return -2;
    // The recorder itself exits with 1 when an output fails, so 1 alone does not mean the
    // namespace was refused. It counts as that only when the error text begins with "unshare".
    return WEXITSTATUS(status) == 111 || (WEXITSTATUS(status) == 1 && err().find("unshare") == 0)
               ? -1
               : WEXITSTATUS(status);
  }
  std::string err() const { return read(dir_ / "stderr"); }
  std::string stdOut() const { return read(dir_ / "stdout"); }
  // Counts newline characters, so a last line without one is not counted: "a\nb" gives 1 and an
  // empty text 0.
  static int lines(const std::string& text) {
    return int(std::count(text.begin(), text.end(), '\n'));
  }
};

TEST_F(RecorderSafety, AnInterruptedRecordingLeavesNothingBehind) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    const pid_t pid = start({"--trace", out("trace"), "--video", out("run.mp4"), "--gif-run",
                             out("run.gif"), "--frames", out("frames"), "--gif", out("loop.gif")});
    // Wait until the run is well under way: frames are being written.
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    // The signal must land in the middle of the work, so this polls every 10 ms until 50 files
    // exist. The time limit keeps a recorder that is stuck from hanging the test.
    while (filesUnderWay() < 50 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(10ms);
    ASSERT_GE(filesUnderWay(), 50) << "the recording never got going";
    kill(pid, signal);
    const int status = wait(pid);
    // The recorder has to die of the signal itself. An exit with a code, even a failing one, does
    // not pass here, since whoever started it could not tell that it was interrupted.
    ASSERT_TRUE(WIFSIGNALED(status)) << strsignal(signal);
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_EQ(written(), std::vector<std::string>{}) << strsignal(signal);
    EXPECT_EQ(strayTemporaries(), 0);
    EXPECT_EQ(lines(err()), 1) << err();
    EXPECT_NE(err().find("interrupted"), std::string::npos) << err();
  }
}

// Whether the process has its handlers for SIGINT and SIGTERM in place, as
// /proc tells (SigCgt, a mask of the caught signals in hex).
bool catchesInterruptions(pid_t pid) {
  // If the file cannot be opened, the first getline fails and the answer is false.
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("SigCgt:")) {
      // The seven characters of "SigCgt:" are cut off, and stoull skips the white space before the
      // hex digits.
      const unsigned long long caught = std::stoull(line.substr(7), nullptr, 16);
      // Signal n is bit n - 1 of the mask. SIGINT is 2 and SIGTERM 15 on Linux, so the wanted bits
      // are 0x2 and 0x4000, together 0x4002.
      const unsigned long long wanted = 1ull << (SIGINT - 1) | 1ull << (SIGTERM - 1);
      return (caught & wanted) == wanted;
    }
  return false;
}

TEST_F(RecorderSafety, EveryKindOfRecordingInterruptedAtRandomMomentsLeavesNothing) {
  // ORNAMENT_TEST_SEED=N replays a failure.
  const char* given = std::getenv("ORNAMENT_TEST_SEED");
  const unsigned seed = given ? unsigned(std::stoul(given)) : std::random_device{}();
  std::cout << "seed " << seed << " (ORNAMENT_TEST_SEED replays it)\n";
  RecordProperty("seed", std::to_string(seed));
  std::mt19937 random(seed);
  // In each entry the option comes first and its output path second. The loop below relies on that
  // order: kind[0] labels the failures and kind[1] is what gets removed between runs.
  const std::vector<std::string> kinds[] = {
      {"--trace", out("trace")},
      {"--pages", out("pages")},
      {"--gif", out("loop.gif")},
      {"--still", out("still.png")},
      {"--gif-run", out("run.gif"), "--until", "10s"},
      {"--video", out("run.mp4"), "--until", "3s"},
      {"--frames", out("frames"), "--until", "10s"},
  };
  for (const auto& kind : kinds) {
    // One whole run, to know how long the moments may be after the start.
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(runWith(kind), 0) << kind[0] << ": " << err();
    const auto whole = std::chrono::steady_clock::now() - started;
    ASSERT_EQ(written().size(), 1u) << kind[0];
    // The output of the timed run has to go, or the checks for an empty folder after an
    // interruption would find it.
    fs::remove_all(kind[1]);
    for (int moment = 0; moment < 3; ++moment) {
      // Moments 0 and 2 send SIGTERM, moment 1 SIGINT.
      const int signal = moment % 2 ? SIGINT : SIGTERM;
      // The factor runs up to 1.1, so that a signal may also come at the very end of a run or just
      // after it. For a run of 2 s the delay is anything from 0 to 2.2 s.
      const auto delay = std::chrono::duration_cast<std::chrono::microseconds>(whole) *
                         std::uniform_real_distribution<double>(0, 1.1)(random);
      const std::string what =
          kind[0] + " " + strsignal(signal) + " after " + std::to_string(delay.count()) + " us";
      const pid_t pid = start(kind);
      const auto deadline = std::chrono::steady_clock::now() + 30s;
      // Until its handlers are in place a signal would kill the recorder by default, without the
      // one line of error expected below. The random delay therefore starts only once they are
      // seen, or when the time limit is reached.
      while (!catchesInterruptions(pid) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
      std::this_thread::sleep_for(delay);
      // The child has not been waited for yet, so its pid still belongs to it even if the run is
      // already over, and the signal cannot reach another process.
      kill(pid, signal);
      const int status = wait(pid);
      EXPECT_EQ(strayTemporaries(), 0) << what;
      if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        // Finished before the signal came: everything is there, whole.
        EXPECT_EQ(written().size(), 1u) << what;
        fs::remove_all(kind[1]);
        continue;
      }
      // Any exit code other than 0 ends up here and fails: a run either finishes whole or dies of
      // the signal.
      ASSERT_TRUE(WIFSIGNALED(status)) << what << ": " << err();
      EXPECT_EQ(WTERMSIG(status), signal) << what;
      EXPECT_EQ(written(), std::vector<std::string>{}) << what;
      EXPECT_EQ(lines(err()), 1) << what << ": " << err();
      EXPECT_NE(err().find("interrupted"), std::string::npos) << what << ": " << err();
    }
  }
}

TEST_F(RecorderSafety, AReaderThatGoesAwayEndsTheRunAndLeavesNothing) {
  // Without pipefail the pipeline's status would be that of head, which succeeds. With it, the
  // recorder's failure comes through. head leaves after one line, so a later write of the trace
  // meets a pipe without a reader.
  const std::string command = "set -o pipefail; " + std::string(ORNAMENT_RECORD) +
                              " --trace - --gif-run " + out("run.gif").string() + " --video " +
                              out("run.mp4").string() + " 2>" + (dir_ / "stderr").string() +
                              " | head -1 >" + (dir_ / "head").string();
  const int raw = std::system(("bash -c '" + command + "'").c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  // The shell reports a death by signal as 128 plus its number, for SIGPIPE 128 + 13 = 141.
  EXPECT_EQ(WEXITSTATUS(raw), 128 + SIGPIPE);
  EXPECT_EQ(written(), std::vector<std::string>{});
  EXPECT_EQ(strayTemporaries(), 0);
  EXPECT_EQ(lines(err()), 1) << err();
}

TEST_F(RecorderSafety, ANamedPipeIsWrittenIntoWhole) {
  ASSERT_EQ(mkfifo(out("pipe").c_str(), 0600), 0);
  fs::create_symlink("pipe", out("link"));
  // The same run to standard output gives the text that must come out of the pipe.
  ASSERT_EQ(runWith({"--until", "#50", "--trace", "-"}), 0);
  const std::string expected = stdOut();
  for (const char* name : {"pipe", "link"}) {
    // Opening a named pipe blocks until the other end is opened too, so the reader needs a thread
    // of its own, started before the recorder.
    auto reader = std::async(std::launch::async, [&] { return read(out("pipe")); });
    EXPECT_EQ(runWith({"--until", "#50", "--trace", out(name)}), 0) << err();
    EXPECT_EQ(reader.get(), expected) << name;
    // Renaming a finished temporary over the name would put an ordinary file in place of the pipe
    // or the link. Both must survive, so the recorder has to write into what is there.
    EXPECT_TRUE(fs::is_fifo(out("pipe")));
    EXPECT_TRUE(fs::is_symlink(out("link")));
    EXPECT_EQ(strayTemporaries(), 0);
  }
  // A GIF through the pipe decodes.
  auto reader = std::async(std::launch::async,
                           [&] { std::ofstream(dir_ / "copy.gif") << read(out("pipe")); });
  // A pipe cannot be rewound, so the GIF has to be written from front to back with nothing patched
  // in afterwards.
  EXPECT_EQ(runWith({"--key", "#1:enter", "--until", "#3", "--gif", out("link")}), 0) << err();
  // Waits until the copy is written and closed, before it is decoded.
  reader.get();
  const auto gif = testing::readGif(dir_ / "copy.gif");
  ASSERT_TRUE(gif);
  EXPECT_EQ(gif->loopCount, 0);
}

TEST_F(RecorderSafety, AFullDeviceIsAnErrorAndStaysADevice) {
  // Our own node of the kernel's always-full device (char 1:7).
  if (mknod(out("full").c_str(), S_IFCHR | 0600, makedev(1, 7)) != 0) {
    if (errno == EPERM) GTEST_SKIP() << "making a device node needs root";
    FAIL() << std::strerror(errno);
  }
  // The options that write a single file. --pages and --frames make folders, and a device given to
  // them is refused as a bad value in another test.
  for (const char* option : {"--trace", "--still", "--gif", "--gif-run", "--video"}) {
    // Status 1 is a run that failed while writing; 2, as in the tests of bad values, is a refusal
    // before the run.
    EXPECT_EQ(runWith({"--until", "#100", option, out("full")}), 1) << option;
    EXPECT_EQ(lines(err()), 1) << err();
    EXPECT_NE(err().find(out("full").string()), std::string::npos) << err();
    EXPECT_NE(err().find(strerror(ENOSPC)), std::string::npos) << err();
    EXPECT_TRUE(fs::is_character_file(out("full"))) << option;
  }
  EXPECT_EQ(written(), std::vector<std::string>{"full"});
  EXPECT_EQ(strayTemporaries(), 0);
}

TEST_F(RecorderSafety, TheProgressBarShowsOnATerminal) {
  // script(1) gives the recorder a terminal and keeps what it wrote there.
  const std::string command = std::string(ORNAMENT_RECORD) + " --until 20s --video " +
                              out("run.mp4").string() + " --webp " + out("run.webp").string() +
                              " --loop-video " + out("run-loop.mp4").string();
  const fs::path typescript = dir_ / "typescript";
  // With -e script passes on the exit status of the command, so a failed recording fails the
  // assertion below.
  const std::string script = "script -q -e -c '" + command + "' " + typescript.string() +
                             " </dev/null >" + (dir_ / "script.out").string() + " 2>&1";
  ASSERT_EQ(std::system(script.c_str()), 0) << read(dir_ / "script.out");
  const std::string shown = read(typescript);
  EXPECT_NE(shown.find("% recording WebP, video, loop video"), std::string::npos) << shown;
  EXPECT_NE(shown.find("\033[K"), std::string::npos) << "the bar is drawn in place";
  // Each name in full where the terminal is wide enough, else its end.
  for (const char* name : {"run.mp4", "run.webp", "run-loop.mp4"})
    EXPECT_TRUE(shown.find("writing " + out(name).string()) != std::string::npos ||
                shown.find("writing ..." + std::string(name)) != std::string::npos ||
                shown.find("/" + std::string(name) + "\033[K") != std::string::npos)
        << shown;
  // The names come sorted by byte: '-' is 0x2D and '.' 0x2E, so run-loop.mp4 stands before
  // run.mp4.
  EXPECT_EQ(written(), (std::vector<std::string>{"run-loop.mp4", "run.mp4", "run.webp"}));
}

TEST_F(RecorderSafety, BadValuesAreRefusedBeforeTheRun) {
  fs::create_directories(out("full-dir"));
  std::ofstream(out("full-dir") / "keep") << "k";
  std::ofstream(out("file")) << "f";
  const std::vector<std::string> cases[] = {
      {"--scale", "0"},
      {"--scale", "9"},
      {"--scale", "two"},
      {"--gif", out("full-dir")},
      {"--video", (dir_ / "no" / "such" / "run.mp4").string()},
      {"--frames", out("full-dir")},
      {"--frames", out("file")},
      {"--still", ""},
      {"--gif", out("same"), "--gif-run", out("same")},
      {"--aspect=yes"},
      {"--trace", ""},
      {"--trace", "/etc/passwd/x"},
      {"--pages", "/etc/passwd/x"},
      {"--pages", "/dev/full"},
      {"--frames", "/dev/full"},
      {"--trace", out("a"), "--trace", out("b")},
      {"--until", "nans"},
      {"--until", "#99999999999999999999"},
      {"--key", "#1:\x1b[2J\n"},
      {"--until\n\x1b]0;title\a"},
      {"--key"},
      {"--key", "#1:" + std::string(100000, 'x')},
      {"--still", "/proc/version"},
      {"--pages", "/proc/x"},
      {"--until", "0s"},
      {"--pages", out("full-dir"), "--still", (out("full-dir") / "page0.png").string()},
  };
  for (const auto& bad : cases) {
    // Two good outputs go ahead of each bad value, to show that the refusal also keeps them from
    // being written.
    std::vector<std::string> args = {"--gif", out("loop.gif"), "--video", out("run.mp4")};
    args.insert(args.end(), bad.begin(), bad.end());
    EXPECT_EQ(runWith(args), 2) << bad[0];
    EXPECT_EQ(lines(err()), 1) << err();
    // The option itself may hold control characters, as one of the cases does, so it is looked for
    // in its printable form.
    EXPECT_NE(err().find(printable(bad[0])), std::string::npos) << err();
    const std::string message = err();
    // The last character, the newline that ends the message, is left out of the count. The
    // parameter is unsigned because a byte of UTF-8 above 0x7F could otherwise be negative and
    // pass for a control character.
    EXPECT_EQ(std::count_if(message.begin(), message.end() - 1,
                            [](unsigned char c) { return c < 0x20 || c == 0x7F; }),
              0)
        << message;
    // One case has a value of 100000 characters, which the message must shorten.
    EXPECT_LT(message.size(), 1000u) << message.substr(0, 1000);
    EXPECT_EQ(written(), (std::vector<std::string>{"file", "full-dir"})) << bad[0];
  }
}

TEST_F(RecorderSafety, EveryOutputTakesTheLongestNameAFolderTakes) {
  // 255 bytes, with the temporary's suffix no longer than that.
  const std::string name(255, 'n');
  for (const std::string option :
       {"--trace", "--pages", "--gif", "--still", "--gif-run", "--video", "--frames"}) {
    EXPECT_EQ(runWith({"--until", "#20", option, out(name)}), 0) << option << ": " << err();
    EXPECT_EQ(written(), std::vector<std::string>{name}) << option;
    EXPECT_EQ(strayTemporaries(), 0);
    // Every option uses the same name, so what one leaves, a file or a whole folder, must go
    // before the next.
    fs::remove_all(out(name));
  }
}

TEST_F(RecorderSafety, AReadOnlyFolderIsRefusedBeforeTheRun) {
  // As root, permissions would not stop the recorder; a read-only mount does.
  const fs::path readOnly = out("ro");
  // A mount needs an existing folder. The mount is seen by the child alone, so out here the folder
  // stays an ordinary, empty one.
  fs::create_directories(readOnly);
  const std::vector<std::string> cases[] = {
      {"--trace", (readOnly / "trace").string()},
      {"--still", (readOnly / "still.png").string()},
      {"--video", (readOnly / "run.mp4").string()},
      {"--pages", (readOnly / "pages").string()},
      {"--frames", (readOnly / "new" / "frames").string()},
  };
  for (const auto& bad : cases) {
    // Until 1000 s: a run that got under way would not end within the test.
    std::vector<std::string> args = {"--until", "1000s", "--gif", out("loop.gif")};
    args.insert(args.end(), bad.begin(), bad.end());
    const int status = runOnOwnMount("ro", readOnly, args);
    if (status == -1) GTEST_SKIP() << "no mount namespace of our own here: " << err();
    EXPECT_EQ(status, 2) << bad[0] << ": " << err();
    EXPECT_EQ(lines(err()), 1) << err();
    EXPECT_NE(err().find(bad[0] + ": cannot write"), std::string::npos) << err();
    EXPECT_NE(err().find(std::strerror(EROFS)), std::string::npos) << err();
    // loop.gif could have been written, since its folder is writable, yet it must not appear when
    // another output is refused.
    EXPECT_EQ(written(), std::vector<std::string>{"ro"}) << bad[0];
  }
}

TEST_F(RecorderSafety, ARunThatFailsAtOneOutputLeavesNoneOfThem) {
  // One output on a disk too small for it, part-way through or at the end;
  // the others, which fit, beside it. None may be left, nor a folder made.
  const fs::path small = out("small");
  fs::create_directories(small);
  const std::vector<std::string> cases[] = {
      {"--pages", (small / "new" / "pages").string()},
      {"--frames", (small / "frames").string()},
      {"--gif-run", (small / "run.gif").string()},
      {"--video", (small / "run.mp4").string()},
      {"--still", (small / "still.png").string(), "--scale", "8"},
  };
  for (const auto& tooBig : cases) {
    std::vector<std::string> args = {"--until",    "3s",    "--trace",
                                     out("trace"), "--gif", out("loop.gif")};
    args.insert(args.end(), tooBig.begin(), tooBig.end());
    // The tmpfs holds 8 KiB in all, while the trace and the GIF go to the ordinary folder beside
    // it.
    const int status = runOnOwnMount("size=8k", small, args);
    if (status == -1) GTEST_SKIP() << "no mount namespace of our own here: " << err();
    // The values are valid, so this is a failure during the run, status 1, not a refusal with 2.
    EXPECT_EQ(status, 1) << tooBig[0] << ": " << err();
    EXPECT_EQ(lines(err()), 1) << err();
    EXPECT_NE(err().find(small.string()), std::string::npos) << err();
    // Only the mount point made by the test may remain: the trace and the GIF, which had room,
    // must be gone too.
    EXPECT_EQ(written(), std::vector<std::string>{"small"}) << tooBig[0];
    EXPECT_EQ(namesIn(small), std::vector<std::string>{}) << tooBig[0];
    EXPECT_EQ(strayTemporaries(), 0);
  }
}

}  // namespace
}  // namespace ornament
