// Putting a run's outputs in place: links followed to their files, every
// place checked before anything moves, and what was put in place put back
// when a later output fails.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "record/AtomicDirectory.h"
#include "record/AtomicFile.h"
#include "record/CommitGroup.h"
#include "record/Placement.h"

namespace ornament {
namespace {

namespace fs = std::filesystem;

// Gives each test an empty folder of its own and helpers that stage outputs in a CommitGroup. The
// helpers throw when staging fails, which GoogleTest reports as a failure of the test, so a test
// goes on only with its outputs staged.
class PlacementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("ornament-placement-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was killed may have left a folder under the same process id and test name.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A file that cannot be opened reads as an empty string, so a match with some text also shows
  // that the file is there.
  static std::string read(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static void write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }
  // Lists one level, temporaries included, so comparing with an exact list also finds leftovers.
  // Sorted because directory_iterator gives no fixed order.
  static std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> all;
    for (const auto& entry : fs::directory_iterator(folder)) all.push_back(entry.path().filename());
    std::sort(all.begin(), all.end());
    return all;
  }
  // A file whole in `group`, holding `text`.
  static void fileIn(CommitGroup& group, const fs::path& path, const std::string& text) {
    auto file = AtomicFile::create(path, &group);
    if (!file) throw std::runtime_error(file.error());
    std::fputs(text.c_str(), file->stream());
    // This commit only finishes the file's part in the group; the tests expect the target to
    // change at group.commit().
    if (Status committed = file->commit(); !committed) throw std::runtime_error(committed.error());
  }
  // A folder whole in `group`, holding files named as given, each its name.
  static void folderIn(CommitGroup& group, const fs::path& path,
                       const std::vector<std::string>& files) {
    auto folder = AtomicDirectory::create(path, &group);
    if (!folder) throw std::runtime_error(folder.error());
    for (const std::string& name : files) write(folder->pathOf(name), "new " + name);
    if (Status committed = folder->commit(); !committed)
      throw std::runtime_error(committed.error());
  }

  fs::path dir_;
};

TEST_F(PlacementTest, LinksAreFollowedToTheirFilesThereOrNot) {
  fs::create_directories(dir_ / "real");
  // A relative target counts from the folder the link is in, and real/file does not exist yet:
  // chain leads to dangling, and that on to dir_/real/file.
  fs::create_symlink("real/file", dir_ / "dangling");
  fs::create_symlink("dangling", dir_ / "chain");
  fs::create_symlink(dir_ / "real" / "file", dir_ / "absolute");
  EXPECT_EQ(fs::path(followLinks(dir_ / "chain")), dir_ / "real" / "file");
  EXPECT_EQ(fs::path(followLinks(dir_ / "absolute")), dir_ / "real" / "file");
  EXPECT_EQ(fs::path(followLinks(dir_ / "plain")), dir_ / "plain");
  // A loop of links ends somewhere instead of running for ever.
  fs::create_symlink("loop2", dir_ / "loop1");
  fs::create_symlink("loop1", dir_ / "loop2");
  // Which link the search stops at is left open; the result must only lie under dir_.
  EXPECT_TRUE(followLinks(dir_ / "loop1").starts_with(dir_.string()));

  // Written through, the links stay links.
  CommitGroup group;
  fileIn(group, dir_ / "chain", "through");
  ASSERT_TRUE(group.commit().ok());
  // A rename onto chain itself would have replaced the link with a plain file.
  EXPECT_TRUE(fs::is_symlink(dir_ / "chain"));
  EXPECT_TRUE(fs::is_symlink(dir_ / "dangling"));
  EXPECT_EQ(read(dir_ / "real" / "file"), "through");
  EXPECT_EQ(namesIn(dir_ / "real"), std::vector<std::string>{"file"});
}

TEST_F(PlacementTest, AFolderWhereAFileIsToGoStopsTheCommitBeforeAnythingMoves) {
  write(dir_ / "still.png", "old");
  // The folder x keeps page3.png from being empty, so a rename could not replace it even with
  // another folder.
  fs::create_directories(dir_ / "pages" / "page3.png" / "x");
  CommitGroup group;
  fileIn(group, dir_ / "still.png", "new");
  fileIn(group, dir_ / "loop.gif", "new");
  folderIn(group, dir_ / "pages", {"page0.png", "page3.png"});
  const Status committed = group.commit();
  ASSERT_FALSE(committed);
  EXPECT_EQ(committed.error(), (dir_ / "pages" / "page3.png").string() + ": Is a directory");
  EXPECT_EQ(read(dir_ / "still.png"), "old");
  // The group is still alive here, so the staged files have to be gone by the time commit()
  // returns its failure, not only after the destructor.
  EXPECT_EQ(namesIn(dir_), (std::vector<std::string>{"pages", "still.png"}));
  EXPECT_EQ(namesIn(dir_ / "pages"), std::vector<std::string>{"page3.png"});
}

TEST_F(PlacementTest, AFailureAfterSomeOutputsAreInPlacePutsBackWhatWasThere) {
  write(dir_ / "trace", "old trace");
  fs::create_directories(dir_ / "pages");
  write(dir_ / "pages" / "page0.png", "old page0.png");
  fs::create_directories(dir_ / "linked");
  write(dir_ / "linked" / "file", "old linked");
  fs::create_symlink("linked/file", dir_ / "link");
  CommitGroup group;
  // The five outputs cover the cases to undo: a file replaced, a new file, a file reached through
  // a link, a folder with one old name and one new, and a folder whose parent does not exist
  // either.
  fileIn(group, dir_ / "trace", "new trace");
  fileIn(group, dir_ / "fresh", "new fresh");
  fileIn(group, dir_ / "link", "new link");
  folderIn(group, dir_ / "pages", {"page0.png", "page1.png"});
  folderIn(group, dir_ / "made" / "frames", {"00000.png"});
  // The last one fails only as it is put in place, as a disk that fails does.
  group.add({false, [] { return Status{}; },
             [](PlacementJournal&) -> Status { return Failure{"last: Input/output error"}; },
             [] {}});
  const Status committed = group.commit();
  ASSERT_FALSE(committed);
  EXPECT_EQ(committed.error(), "last: Input/output error");
  EXPECT_EQ(read(dir_ / "trace"), "old trace");
  EXPECT_EQ(read(dir_ / "pages" / "page0.png"), "old page0.png");
  EXPECT_EQ(read(dir_ / "linked" / "file"), "old linked");
  EXPECT_TRUE(fs::is_symlink(dir_ / "link"));
  // Nothing new stays, nor a temporary, nor a folder made on the way.
  EXPECT_EQ(namesIn(dir_), (std::vector<std::string>{"link", "linked", "pages", "trace"}));
  EXPECT_EQ(namesIn(dir_ / "pages"), std::vector<std::string>{"page0.png"});
  EXPECT_EQ(namesIn(dir_ / "linked"), std::vector<std::string>{"file"});
}

TEST_F(PlacementTest, ACommitThatGoesThroughLeavesOnlyTheNewFiles) {
  write(dir_ / "trace", "old trace");
  fs::create_directories(dir_ / "pages");
  write(dir_ / "pages" / "page0.png", "old page0.png");
  // No output has this name; it must survive because a folder output adds to an existing folder
  // instead of replacing it.
  write(dir_ / "pages" / "keep", "not ours");
  CommitGroup group;
  fileIn(group, dir_ / "trace", "new trace");
  folderIn(group, dir_ / "pages", {"page0.png", "page1.png"});
  ASSERT_TRUE(group.commit().ok());
  EXPECT_EQ(read(dir_ / "trace"), "new trace");
  // The old trace must not stay behind under another name once the commit is through.
  EXPECT_EQ(namesIn(dir_), (std::vector<std::string>{"pages", "trace"}));
  EXPECT_EQ(namesIn(dir_ / "pages"), (std::vector<std::string>{"keep", "page0.png", "page1.png"}));
  EXPECT_EQ(read(dir_ / "pages" / "page0.png"), "new page0.png");
}

}  // namespace
}  // namespace ornament
