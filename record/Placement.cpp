#include "record/Placement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "record/AtomicFile.h"

namespace ornament {

namespace fs = std::filesystem;

namespace {

// As the kernel gives up on a loop of links.
constexpr int kMostLinks = 40;

fs::path folderOf(const fs::path& path) {
  return path.parent_path().empty() ? fs::path(".") : path.parent_path();
}

Failure failure(const std::string& shown, int error) {
  return Failure{shown + ": " + std::strerror(error)};
}

// Swaps the two names in one step; false where the file system cannot.
bool exchange(const std::string& one, const std::string& other) {
#ifdef RENAME_EXCHANGE
  return renameat2(AT_FDCWD, one.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE) == 0;
#else
  (void)one;
  (void)other;
  errno = EINVAL;
  return false;
#endif
}

// A second name beside `file` for what it holds now, or "" if none can be
// made (a file system without hard links).
std::string keepAside(const std::string& file) {
  const fs::path folder = folderOf(file);
  std::string aside = (folder / temporaryName(folder.string(), ".",
                                              fs::path(file).filename().string(), ".old-XXXXXX"))
                          .string();
  const int reserved = mkstemp(aside.data());
  if (reserved < 0) return {};
  close(reserved);
  unlink(aside.c_str());
  return link(file.c_str(), aside.c_str()) == 0 ? aside : std::string();
}

}  // namespace

std::string followLinks(const std::string& path) {
  fs::path followed = path;
  for (int links = 0; links < kMostLinks; ++links) {
    std::error_code error;
    if (!fs::is_symlink(followed, error)) break;
    const fs::path to = fs::read_symlink(followed, error);
    if (error) break;
    followed = to.is_absolute() ? to : folderOf(followed) / to;
  }
  return followed.string();
}

Status checkReplaceable(const std::string& from, const std::string& to, const std::string& shown) {
  const fs::path folder = folderOf(to);
  struct stat there {
  }, source{}, destination{};
  const bool exists = lstat(to.c_str(), &there) == 0;
  if (exists && S_ISDIR(there.st_mode)) return failure(shown, EISDIR);
  if (access(folder.c_str(), W_OK) != 0) return failure(shown, errno);
  if (exists && access(to.c_str(), W_OK) != 0 && errno == EACCES) return failure(shown, EACCES);
  if (stat(folderOf(from).c_str(), &source) == 0 && stat(folder.c_str(), &destination) == 0 &&
      source.st_dev != destination.st_dev)
    return failure(shown, EXDEV);
  return {};
}

PlacementJournal::~PlacementJournal() {
  undo();
}

Status PlacementJournal::replace(const std::string& from, const std::string& to) {
  struct stat old {};
  if (lstat(to.c_str(), &old) != 0) {
    if (std::rename(from.c_str(), to.c_str()) != 0) return Failure{std::strerror(errno)};
    onUndo([to] { unlink(to.c_str()); });
    return {};
  }
  if (exchange(from, to)) {
    // `from` now holds the old file.
    onUndo([from, to] {
      if (exchange(from, to)) unlink(from.c_str());
    });
    onKeep([from] { unlink(from.c_str()); });
    return {};
  }
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
    return Failure{std::strerror(errno)};
  // No exchange here: the old file kept under a second name, if the file
  // system allows one; otherwise it cannot come back.
  const std::string aside = keepAside(to);
  if (std::rename(from.c_str(), to.c_str()) != 0) {
    const int error = errno;
    if (!aside.empty()) unlink(aside.c_str());
    return Failure{std::strerror(error)};
  }
  if (!aside.empty()) {
    onUndo([aside, to] { std::rename(aside.c_str(), to.c_str()); });
    onKeep([aside] { unlink(aside.c_str()); });
  }
  return {};
}

void PlacementJournal::onUndo(std::function<void()> step) {
  undo_.push_back(std::move(step));
}

void PlacementJournal::onKeep(std::function<void()> step) {
  keep_.push_back(std::move(step));
}

void PlacementJournal::undo() {
  for (auto step = undo_.rbegin(); step != undo_.rend(); ++step) (*step)();
  undo_.clear();
  keep_.clear();
}

void PlacementJournal::keep() {
  for (auto& step : keep_) step();
  undo_.clear();
  keep_.clear();
}

}  // namespace ornament
