// Files written whole or not at all, on real files, pipes and devices made
// for the test.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "record/AtomicDirectory.h"
#include "record/AtomicFile.h"
#include "record/CommitGroup.h"
#include "record/Interruption.h"

namespace ornament {
namespace {

namespace fs = std::filesystem;

// Started, or the test fails with why not.
AtomicFile started(const fs::path& path, CommitGroup* group = nullptr) {
  // create gives back either a file or the reason it could not begin. The reason is thrown because
  // gtest's fatal assertions work only in functions that return void; gtest then reports the
  // exception as the test's failure.
  auto file = AtomicFile::create(path, group);
  if (!file) throw std::runtime_error(file.error());
  // `*file` is an lvalue, so the move is what keeps this from asking for a copy.
  return std::move(*file);
}
AtomicDirectory startedFolder(const fs::path& path, CommitGroup* group = nullptr) {
  auto folder = AtomicDirectory::create(path, group);
  if (!folder) throw std::runtime_error(folder.error());
  return std::move(*folder);
}

// Whether thread `tid` of this process comes to wait in an open(2) within
// `deadline`, as the kernel's view of its system call says.
bool waitsInOpen(pid_t tid, std::chrono::milliseconds deadline) {
  const std::string path = "/proc/self/task/" + std::to_string(tid) + "/syscall";
  const auto until = std::chrono::steady_clock::now() + deadline;
  while (std::chrono::steady_clock::now() < until) {
    std::ifstream in(path);
    long number = -1;
    if (in >> number && (number == SYS_openat
#ifdef SYS_open
                         || number == SYS_open
#endif
                         ))
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

::testing::AssertionResult done(const Status& status) {
  // Puts the error text into the failure message, which a bare check of the status would lose.
  // error() is read only once the status is known to have failed.
  if (status) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << status.error();
}

// Gives each test a folder of its own, named by process and test, with a tmp folder inside it that
// TMPDIR points at. names() then shows what lies beside the targets, and strayTemporaries() what
// is left in TMPDIR.
class AtomicFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("ornament-atomic-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what a run that died under the same process number may have left.
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "tmp");
    setenv("TMPDIR", (dir_ / "tmp").c_str(), 1);
  }
  void TearDown() override {
    // Without this the next SetUp would ask temp_directory_path for the folder removed below, and
    // that call throws when TMPDIR names no directory.
    unsetenv("TMPDIR");
    fs::remove_all(dir_);
  }

  // Reads to the end of the file, which for a pipe comes when its writers have closed it. A file
  // that cannot be opened reads as an empty string.
  static std::string read(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Hidden entries are listed too, so comparing the whole list catches a leftover under any name
  // but tmp. It is sorted because directory order is unspecified.
  std::vector<std::string> names() const {
    std::vector<std::string> all;
    for (const auto& entry : fs::directory_iterator(dir_))
      if (entry.path().filename() != "tmp") all.push_back(entry.path().filename());
    std::sort(all.begin(), all.end());
    return all;
  }
  // Temporaries left in the system's temporary directory, which is the
  // test's own so that tests running beside it do not count.
  int strayTemporaries() const {
    return int(std::distance(fs::directory_iterator(dir_ / "tmp"), {}));
  }
  fs::path dir_;
};

TEST_F(AtomicFileTest, CommitReplacesTheTargetAndKeepsItsMode) {
  const fs::path target = dir_ / "out.txt";
  std::ofstream(target) << "old";
  // Under the common umask of 022 a newly created file would get 0644, so 0640 can tell a kept
  // mode from a default one.
  chmod(target.c_str(), 0640);
  AtomicFile file = started(target);
  ASSERT_TRUE(file.stream());
  std::fputs("new", file.stream());
  EXPECT_EQ(read(target), "old");  // nothing reaches the target before commit
  ASSERT_TRUE(done(file.commit()));
  EXPECT_EQ(read(target), "new");
  EXPECT_EQ(fs::status(target).permissions(), fs::perms(0640));
  EXPECT_EQ(names(), std::vector<std::string>{"out.txt"});
}

TEST_F(AtomicFileTest, AbandonedItLeavesTheTargetAndNoTemporary) {
  const fs::path target = dir_ / "out.txt";
  std::ofstream(target) << "old";
  {
    // The scope ends without a commit, so it is the destructor that has to discard the
    // half-written data.
    AtomicFile file = started(target);
    std::fputs("half", file.stream());
  }
  EXPECT_EQ(read(target), "old");
  EXPECT_EQ(names(), std::vector<std::string>{"out.txt"});
}

TEST_F(AtomicFileTest, AFailedWriteIsAnErrorAndLeavesNothing) {
  // A file size limit makes the kernel refuse the write, as a full disk does.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // By default SIGXFSZ kills the process; ignored, it lets the write fail with an error instead.
    // The signal setting and the limit stay in the child, so later tests are unaffected.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit small{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &small);
    AtomicFile file = started(dir_ / "big.bin");
    const std::string block(1 << 16, 'x');
    // 65536 bytes against a limit of 4096. The result of fwrite is not looked at: commit has to
    // report the failure.
    std::fwrite(block.data(), 1, block.size(), file.stream());
    const Status committed = file.commit();
    const bool named = !committed && committed.error().find("big.bin") != std::string::npos;
    // _exit runs no destructors, so the empty folder the parent finds below is the work of commit
    // itself. It also keeps the child from running the rest of the test program.
    _exit(!committed && named ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "commit succeeded or its error did not name the file";
  EXPECT_EQ(names(), std::vector<std::string>{});
}

TEST_F(AtomicFileTest, AFailedRenameIsAnErrorAndLeavesNothing) {
  const fs::path target = dir_ / "out";
  AtomicFile file = started(target);
  std::fputs("data", file.stream());
  // The target turns into a directory that holds something: rename fails.
  fs::create_directories(target / "inside");
  // `file` is still alive when the folder is listed below, so a failed commit has to remove its
  // temporary without waiting for the destructor.
  const Status committed = file.commit();
  ASSERT_FALSE(committed);
  EXPECT_NE(committed.error().find("out"), std::string::npos) << committed.error();
  EXPECT_EQ(names(), std::vector<std::string>{"out"});
  EXPECT_TRUE(fs::is_directory(target / "inside"));
}

TEST_F(AtomicFileTest, ALinkToARegularFileIsFollowedAndStays) {
  std::ofstream(dir_ / "real.txt") << "old";
  // The link's target is relative, so it must be resolved from the link's folder, not from the
  // working directory. A rename onto the link's own name would turn it into a regular file.
  fs::create_symlink("real.txt", dir_ / "link.txt");
  AtomicFile file = started(dir_ / "link.txt");
  std::fputs("new", file.stream());
  ASSERT_TRUE(done(file.commit()));
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.txt"));
  EXPECT_EQ(read(dir_ / "real.txt"), "new");
}

TEST_F(AtomicFileTest, ANamedPipeIsWrittenIntoNeverReplaced) {
  // The first pass makes the pipe and writes to it by name; the second reaches the same pipe
  // through a link.
  for (const char* name : {"pipe", "link-to-pipe"}) {
    const fs::path pipe = dir_ / "pipe";
    if (!fs::exists(pipe)) {
      ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    }
    if (std::string(name) != "pipe") fs::create_symlink("pipe", dir_ / name);
    // Opening one end of a pipe waits for the other end, so the reader needs its own thread,
    // started before the commit.
    auto reader = std::async(std::launch::async, [&] { return read(pipe); });
    AtomicFile file = started(dir_ / name);
    EXPECT_TRUE(file.writesInto());
    std::fputs("through the pipe", file.stream());
    ASSERT_TRUE(done(file.commit()));
    EXPECT_EQ(reader.get(), "through the pipe");
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_EQ(strayTemporaries(), 0);
  }
}

TEST_F(AtomicFileTest, AFullDeviceIsAnErrorAndStaysADevice) {
  // Our own node of the kernel's always-full device (char 1:7).
  const fs::path full = dir_ / "full";
  // The node lies in the test's folder, so a commit that replaced its target would hurt only this
  // node and not the system's device.
  if (mknod(full.c_str(), S_IFCHR | 0600, makedev(1, 7)) != 0) {
    if (errno == EPERM) GTEST_SKIP() << "making a device node needs root";
    FAIL() << std::strerror(errno);
  }
  AtomicFile file = started(full);
  std::fputs("cannot fit", file.stream());
  const Status committed = file.commit();
  ASSERT_FALSE(committed);
  EXPECT_NE(committed.error().find(std::strerror(ENOSPC)), std::string::npos) << committed.error();
  EXPECT_TRUE(fs::is_character_file(full));
  EXPECT_EQ(strayTemporaries(), 0);
}

TEST_F(AtomicFileTest, WithoutATemporaryDirectoryAPipeIsNotStarted) {
  const fs::path pipe = dir_ / "pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  setenv("TMPDIR", (dir_ / "no-such-dir").c_str(), 1);
  // Called directly, not through started(), because here the error is the wanted result.
  const auto file = AtomicFile::create(pipe);
  ASSERT_FALSE(file);
  EXPECT_NE(file.error().find("temporary"), std::string::npos) << file.error();
  EXPECT_EQ(names(), std::vector<std::string>{"pipe"});
}

TEST_F(AtomicFileTest, AnInterruptedWaitForAPipesReaderWritesNothing) {
  // No reader ever comes: only the signal ends the wait in commit.
  const fs::path pipe = dir_ / "pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    catchInterruptions();
    AtomicFile file = started(pipe);
    std::fputs("never read", file.stream());
    alarm(10);  // not caught: lets a hung test die
    // The signal comes once commit waits in the pipe's open; it reaches this
    // thread, the only one that does not block it.
    const pid_t committer = gettid();
    bool sentWhileWaiting = false;
    std::thread sender([&] {
      sigset_t term;
      sigemptyset(&term);
      sigaddset(&term, SIGTERM);
      pthread_sigmask(SIG_BLOCK, &term, nullptr);
      sentWhileWaiting = waitsInOpen(committer, std::chrono::seconds(5));
      kill(getpid(), SIGTERM);
    });
    const bool committed = file.commit().ok();
    sender.join();
    if (!sentWhileWaiting) _exit(2);
    _exit(!committed && interruption() == SIGTERM ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 2) << "commit never waited in the pipe's open";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(fs::is_fifo(pipe));
}

TEST_F(AtomicFileTest, ADirectoryAppearsWholeOnCommitOnly) {
  const fs::path target = dir_ / "frames";
  {
    AtomicDirectory abandoned = startedFolder(target);
    std::ofstream(abandoned.pathOf("a.png")) << "a";
  }
  EXPECT_EQ(names(), std::vector<std::string>{});
  AtomicDirectory frames = startedFolder(target);
  // The unnamed stream closes at the end of the statement, so the bytes are in the file before
  // commit is called.
  std::ofstream(frames.pathOf("a.png")) << "a";
  EXPECT_FALSE(fs::exists(target));
  ASSERT_TRUE(done(frames.commit()));
  EXPECT_EQ(read(target / "a.png"), "a");
  EXPECT_EQ(names(), std::vector<std::string>{"frames"});
  // Into a directory that exists: its other files stay, same names replaced.
  std::ofstream(target / "keep") << "k";
  AtomicDirectory again = startedFolder(target);
  std::ofstream(again.pathOf("a.png")) << "b";
  ASSERT_TRUE(done(again.commit()));
  EXPECT_EQ(read(target / "a.png"), "b");
  EXPECT_EQ(read(target / "keep"), "k");
  EXPECT_EQ(names(), std::vector<std::string>{"frames"});
}

TEST_F(AtomicFileTest, FoldersMissingOnTheWayAreMadeAndGoneAgainWhenAbandoned) {
  // Neither "new" nor "deeper" exists yet. The empty listing after the first scope shows that both
  // went with the abandoned folder.
  const fs::path target = dir_ / "new" / "deeper" / "pages";
  {
    AtomicDirectory abandoned = startedFolder(target);
    std::ofstream(abandoned.pathOf("page0.png")) << "0";
  }
  EXPECT_EQ(names(), std::vector<std::string>{});
  AtomicDirectory pages = startedFolder(target);
  std::ofstream(pages.pathOf("page0.png")) << "0";
  ASSERT_TRUE(done(pages.commit()));
  EXPECT_EQ(read(target / "page0.png"), "0");
}

TEST_F(AtomicFileTest, ANameUpToTheLongestAFolderTakesIsWritten) {
  // The temporary's suffix must not push a legal name over the limit; a
  // name cut short is cut between characters, not inside one.
  for (const std::string& name :
       {std::string(245, 'a'), std::string(250, 'b'), std::string(255, 'c'),
        std::string(244, 'd') + "\u00e9\u00e9\u00e9\u00e9\u00e9x"}) {
    AtomicFile file = started(dir_ / name);
    std::fputs("f", file.stream());
    ASSERT_TRUE(done(file.commit()));
    EXPECT_EQ(read(dir_ / name), "f");
    const std::string folderName = std::string("D").append(name, 1);
    AtomicDirectory folder = startedFolder(dir_ / folderName);
    std::ofstream(folder.pathOf("x")) << "x";
    ASSERT_TRUE(done(folder.commit()));
    EXPECT_EQ(read(dir_ / folderName / "x"), "x");
    fs::remove(dir_ / name);
    fs::remove_all(dir_ / folderName);
    EXPECT_EQ(names(), std::vector<std::string>{});
  }
  EXPECT_EQ(temporaryName(dir_, "", std::string(240, 'e') + "\u00e9\u00e9\u00e9", ".tmp-XXXXXX"),
            std::string(240, 'e') + "\u00e9\u00e9.tmp-XXXXXX");
}

TEST_F(AtomicFileTest, AGroupPutsEveryOutputInPlaceTogetherOrNone) {
  // A file and a folder made whole, waiting in the group.
  const auto makeBoth = [&](CommitGroup& group) {
    // With a group, commit only hands the output over. `trace` and `pages` are gone when the
    // lambda returns, so the group alone decides what becomes of both.
    AtomicFile trace = started(dir_ / "trace", &group);
    std::fputs("t", trace.stream());
    EXPECT_TRUE(done(trace.commit()));
    AtomicDirectory pages = startedFolder(dir_ / "new" / "pages", &group);
    std::ofstream(pages.pathOf("page0.png")) << "0";
    EXPECT_TRUE(done(pages.commit()));
  };
  // Abandoned after some outputs were whole: none of them, nor the folders
  // made for them, is left.
  {
    CommitGroup group;
    makeBoth(group);
    // One for the file and one for the folder; the parent "new" made on the way is not counted.
    EXPECT_EQ(group.size(), 2u);
    EXPECT_FALSE(fs::exists(dir_ / "trace"));
    EXPECT_FALSE(fs::exists(dir_ / "new" / "pages"));
  }
  EXPECT_EQ(names(), std::vector<std::string>{});
  EXPECT_EQ(strayTemporaries(), 0);
  // Committed: all in place.
  {
    CommitGroup group;
    makeBoth(group);
    EXPECT_TRUE(done(group.commit()));
  }
  EXPECT_EQ(read(dir_ / "trace"), "t");
  EXPECT_EQ(read(dir_ / "new" / "pages" / "page0.png"), "0");
}

TEST_F(AtomicFileTest, AGroupWhoseDeviceIsFullPutsNothingInPlace) {
  const fs::path full = dir_ / "full";
  if (mknod(full.c_str(), S_IFCHR | 0600, makedev(1, 7)) != 0) {
    if (errno == EPERM) GTEST_SKIP() << "making a device node needs root";
    FAIL() << std::strerror(errno);
  }
  {
    // Declared before the files that are given its address, so it is destroyed after them.
    CommitGroup group;
    // The file beside first, the device after: the device is still copied
    // into first, and its failure keeps the file from its place.
    AtomicFile still = started(dir_ / "still.png", &group);
    std::fputs("s", still.stream());
    ASSERT_TRUE(done(still.commit()));
    AtomicFile trace = started(full, &group);
    std::fputs("t", trace.stream());
    // Succeeds although the device is full, since nothing is copied into it until the group
    // commits.
    ASSERT_TRUE(done(trace.commit()));
    const Status placed = group.commit();
    ASSERT_FALSE(placed);
    EXPECT_NE(placed.error().find(std::strerror(ENOSPC)), std::string::npos) << placed.error();
  }
  // Checked after the group is gone: still.png was whole, yet neither it nor its temporary
  // remains.
  EXPECT_EQ(names(), std::vector<std::string>{"full"});
  EXPECT_EQ(strayTemporaries(), 0);
}

}  // namespace
}  // namespace ornament
