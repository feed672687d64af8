// Where the real ornament-record puts its outputs: onto another file system,
// through links, over files a user may not write, and all of them or none
// when one place cannot take its output.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "tests/record/RecorderFixture.h"

namespace ornament {
namespace {

namespace fs = std::filesystem;

class RecorderPlaces : public testing::RecorderTest {
 protected:
  // The recorder behind `prefix` (a command that runs what follows it).
  int runUnder(std::vector<std::string> prefix, const std::vector<std::string>& args) const {
    prefix.push_back(ORNAMENT_RECORD);
    prefix.insert(prefix.end(), args.begin(), args.end());
    return statusOf(spawn(std::move(prefix)));
  }
  // The recorder in a mount namespace of its own, with an empty tmpfs at
  // `where`; what it left there is listed in listing(). -1 when this machine
  // cannot make one (no unshare, not root).
  int runOnOwnMount(const fs::path& where, const std::vector<std::string>& args) const {
    const int status = runUnder({"unshare", "-m", "sh", "-c",
                                 "mount -t tmpfs tmpfs \"$1\" || exit 111; l=$2; shift 2; "
                                 "\"$@\"; s=$?; ls -A \"$0\" >\"$l\"; exit $s",
                                 where.string(), where.string(), (dir_ / "listing").string()},
                                args);
    return status == 111 || (status == 1 && err().starts_with("unshare")) ? -1 : status;
  }
  std::vector<std::string> listing() const {
    std::vector<std::string> names;
    std::ifstream in(dir_ / "listing");
    for (std::string name; std::getline(in, name);) names.push_back(name);
    return names;
  }
  std::string err() const { return read(dir_ / "stderr"); }
  int errLines() const {
    const std::string text = err();
    return int(std::count(text.begin(), text.end(), '\n'));
  }
  static void write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }
  // Whether a user namespace can be made here: in one, this process's files
  // belong to nobody it may act for, as for a user who is not root.
  static bool userNamespaces() { return std::system("unshare -U true 2>/dev/null") == 0; }
};

TEST_F(RecorderPlaces, FoldersOnAnotherFileSystemTakeTheirOutputs) {
  fs::create_directories(out("mount"));
  fs::create_symlink("mount", out("link"));
  const std::vector<std::string> cases[] = {
      {"--until", "#20", "--pages", out("mount")},
      {"--until", "0.5s", "--frames", out("mount")},
      {"--until", "0.5s", "--frames", out("link")},
  };
  for (const auto& args : cases) {
    const int status = runOnOwnMount(out("mount"), args);
    if (status == -1) GTEST_SKIP() << "no mount namespace of our own here: " << err();
    EXPECT_EQ(status, 0) << args[3] << ": " << err();
    const std::vector<std::string> names = listing();
    ASSERT_FALSE(names.empty()) << args[3];
    EXPECT_EQ(names.front(), args[2] == "--pages" ? "page0.png" : "00000.png") << args[3];
    EXPECT_EQ(names.size(), args[2] == "--pages" ? 8u : 30u) << args[3];
    EXPECT_EQ(strayTemporaries(), 0);
  }
}

TEST_F(RecorderPlaces, APlaceThatCannotTakeItsOutputKeepsEveryOutputFromItsPlace) {
  write(out("still.png"), "old");
  fs::create_directories(out("pages") / "page3.png" / "x");
  EXPECT_EQ(runWith({"--until", "#20", "--still", out("still.png"), "--gif", out("loop.gif"),
                     "--trace", out("trace"), "--pages", out("pages")}),
            1)
      << err();
  EXPECT_EQ(errLines(), 1) << err();
  EXPECT_NE(err().find((out("pages") / "page3.png").string() + ": " + std::strerror(EISDIR)),
            std::string::npos)
      << err();
  EXPECT_EQ(read(out("still.png")), "old");
  EXPECT_EQ(written(), (std::vector<std::string>{"pages", "still.png"}));
  EXPECT_EQ(namesIn(out("pages")), std::vector<std::string>{"page3.png"});
  EXPECT_EQ(strayTemporaries(), 0);
}

TEST_F(RecorderPlaces, ALinkIsWrittenThroughToItsFile) {
  fs::create_directories(out("real"));
  fs::create_directories(out("pages"));
  fs::create_symlink("real/trace", out("trace"));                       // not there yet
  fs::create_symlink("../real/page0.png", out("pages") / "page0.png");  // nor this
  EXPECT_EQ(runWith({"--until", "#20", "--trace", out("trace"), "--pages", out("pages")}), 0)
      << err();
  EXPECT_TRUE(fs::is_symlink(out("trace")));
  EXPECT_TRUE(fs::is_symlink(out("pages") / "page0.png"));
  EXPECT_TRUE(read(out("real") / "trace").starts_with("text")) << read(out("real") / "trace");
  EXPECT_EQ(namesIn(out("real")), (std::vector<std::string>{"page0.png", "trace"}));
  EXPECT_EQ(namesIn(out("pages")).size(), 8u);
}

TEST_F(RecorderPlaces, AReadOnlyFileIsReplacedOnlyByWhoMayWriteIt) {
  write(out("trace"), "old");
  fs::create_directories(out("pages"));
  write(out("pages") / "page0.png", "old");
  for (const fs::path& file : {out("trace"), out("pages") / "page0.png"})
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  if (userNamespaces()) {
    // A user who may not write them: the trace is refused before the run,
    // the page when its place is checked; neither output is put in place.
    EXPECT_EQ(runUnder({"unshare", "-U"}, {"--until", "#20", "--trace", out("trace")}), 2) << err();
    EXPECT_EQ(errLines(), 1) << err();
    EXPECT_NE(err().find(std::strerror(EACCES)), std::string::npos) << err();
    EXPECT_EQ(runUnder({"unshare", "-U"},
                       {"--until", "#20", "--gif", out("loop.gif"), "--pages", out("pages")}),
              1)
        << err();
    EXPECT_EQ(errLines(), 1) << err();
    EXPECT_NE(err().find((out("pages") / "page0.png").string() + ": " + std::strerror(EACCES)),
              std::string::npos)
        << err();
    EXPECT_EQ(read(out("trace")), "old");
    EXPECT_EQ(read(out("pages") / "page0.png"), "old");
    EXPECT_EQ(written(), (std::vector<std::string>{"pages", "trace"}));
    EXPECT_EQ(namesIn(out("pages")), std::vector<std::string>{"page0.png"});
  }
  if (geteuid() != 0) return;
  // Root may, as with cp; the mode stays.
  EXPECT_EQ(runWith({"--until", "#20", "--trace", out("trace"), "--pages", out("pages")}), 0)
      << err();
  EXPECT_NE(read(out("trace")), "old");
  EXPECT_NE(read(out("pages") / "page0.png"), "old");
  EXPECT_EQ(fs::status(out("trace")).permissions() & fs::perms::owner_write, fs::perms::none);
  if (!userNamespaces()) GTEST_SKIP() << "no user namespace here for a user who is not root";
}

}  // namespace
}  // namespace ornament
