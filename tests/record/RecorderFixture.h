#pragma once

// What the tests of the real ornament-record share: a directory of the
// test's own, the recorder run in it, and what it left there.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace ornament::testing {

// How a run of ornament-record ended, and what it wrote.
struct RecorderRun {
  int status;
  std::string out, err;
};

class RecorderTest : public ::testing::Test {
 protected:
  // out/ takes the outputs; tmp/ is the recorder's temporary directory, the
  // test's own so that tests running beside it do not count.
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("ornament-record-test-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    out_ = dir_ / "out";
    std::filesystem::create_directories(out_);
    std::filesystem::create_directories(dir_ / "tmp");
    setenv("TMPDIR", (dir_ / "tmp").c_str(), 1);  // inherited by the recorder
  }
  void TearDown() override {
    unsetenv("TMPDIR");
    std::filesystem::remove_all(dir_);
  }

  std::filesystem::path out(const std::string& name) const { return out_ / name; }

  // Runs the recorder through the shell, with no input.
  RecorderRun run(const std::string& args) const {
    const std::string out = dir_ / "stdout", err = dir_ / "stderr";
    const std::string command =
        std::string(ORNAMENT_RECORD) + " " + args + " >" + out + " 2>" + err + " </dev/null";
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read(out), read(err)};
  }
  // Starts `command` (its program looked up on PATH when not a path) with
  // standard output and error to files of the test's own; -1 if it cannot.
  pid_t spawn(std::vector<std::string> command) const {
    std::vector<char*> argv;
    for (auto& word : command) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, (dir_ / "stdout").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&files, 2, (dir_ / "stderr").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The quit signals at their defaults, as from a prompt: a test run as a
    // script's background job, or under nohup, would pass them on ignored,
    // and the recorder keeps what its parent ignored.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t quits;
    sigemptyset(&quits);
    for (int signal : {SIGINT, SIGQUIT, SIGHUP, SIGTERM}) sigaddset(&quits, signal);
    posix_spawnattr_setsigdefault(&attributes, &quits);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &files, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
    return spawned == 0 ? pid : -1;
  }
  // The recorder started with `args`, as spawn() starts a command.
  // The exit status of a spawned recorder: -1 for a signal, -2 for none.
  static int statusOf(pid_t pid) {
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -2;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  int runWith(const std::vector<std::string>& args) const { return statusOf(spawnRecorder(args)); }
  pid_t spawnRecorder(const std::vector<std::string>& args) const {
    std::vector<std::string> command = {ORNAMENT_RECORD};
    command.insert(command.end(), args.begin(), args.end());
    return spawn(std::move(command));
  }
  static std::string read(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static std::vector<std::string> namesIn(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
      names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  // What the recorder left among the outputs.
  std::vector<std::string> written() const { return namesIn(out_); }
  // What it left in the temporary directory.
  int strayTemporaries() const { return int(namesIn(dir_ / "tmp").size()); }
  // Files in the folders the recorder is making its outputs in (a folder
  // output's temporary, or the folder itself): how far a run has got.
  int filesUnderWay() const {
    int count = 0;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(out_, ignored))
      if (entry.is_directory())
        count += int(std::distance(std::filesystem::directory_iterator(entry.path(), ignored), {}));
    return count;
  }

  std::filesystem::path dir_, out_;
};

}  // namespace ornament::testing
