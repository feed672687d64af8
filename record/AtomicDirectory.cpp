#include "record/AtomicDirectory.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

#include "record/AtomicFile.h"
#include "record/CommitGroup.h"
#include "record/Leftovers.h"
#include "record/Placement.h"

namespace ornament {

namespace fs = std::filesystem;

namespace {

// Removes the temporary and the folders made on the way, innermost first; a
// folder someone else has put something in meanwhile is not empty and stays.
void removeMade(const std::string& temporary, const std::vector<std::string>& madeFolders) {
  std::error_code ignored;
  if (!temporary.empty()) fs::remove_all(temporary, ignored);
  for (auto folder = madeFolders.rbegin(); folder != madeFolders.rend(); ++folder)
    rmdir(folder->c_str());
}

Failure filledMeanwhile(const std::string& shown) {
  return Failure{shown + ": filled by another run meanwhile; its result is left whole"};
}

// Whether the temporary's files can take their places, before any output
// moves.
Status checkPlace(const std::string& shown, const std::string& path, const std::string& temporary,
                  Filling filling) {
  std::error_code error;
  if (!fs::exists(path, error)) {
    const fs::path parent = fs::path(path).lexically_normal().parent_path();
    if (access(parent.empty() ? "." : parent.c_str(), W_OK) != 0)
      return Failure{shown + ": " + std::strerror(errno)};
    return {};
  }
  if (!fs::is_directory(path, error)) return Failure{shown + ": " + std::strerror(ENOTDIR)};
  if (filling == Filling::NewOrEmpty && !holdsOnlyTemporaries(path)) return filledMeanwhile(shown);
  for (const auto& entry : fs::directory_iterator(temporary, error)) {
    const std::string file = (fs::path(path) / entry.path().filename()).string();
    const std::string named = (fs::path(shown) / entry.path().filename()).string();
    ORNAMENT_TRY(checkReplaceable(entry.path(), followLinks(file), named));
  }
  if (error) return Failure{shown + ": " + error.message()};
  return {};
}

// Holds the folder for this commit alone until the journal is kept or undone,
// so that two runs putting their files into one folder at once go one after
// the other; false when it cannot be had.
bool holdFolder(const std::string& path, PlacementJournal& journal) {
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  int locked;
  do {
    locked = flock(fd, LOCK_EX);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    close(fd);
    return false;
  }
  auto lock = std::make_shared<int>(fd);
  const auto release = [lock] {
    if (*lock >= 0) close(*lock);
    *lock = -1;
  };
  journal.onUndo(release);
  journal.onKeep(release);
  return true;
}

// The temporary becomes the target, or its files move into the existing
// one, each through a link to the file it names; undoably.
Status moveIntoPlace(const std::string& shown, const std::string& path,
                     const std::string& temporary, const std::vector<std::string>& made,
                     Filling filling, PlacementJournal& journal) {
  // Last of all when undone: the temporary and the folders made for it.
  journal.onUndo([temporary, made] { removeMade(temporary, made); });
  std::error_code error;
  if (!fs::exists(path, error)) {
    // mkdtemp makes the directory 0700: give it the usual mode.
    chmod(temporary.c_str(), modeForNew(0777));
    fs::rename(temporary, path, error);
    // Another run's folder made there meanwhile is not empty, and stays.
    if (error == std::errc::directory_not_empty || error == std::errc::file_exists)
      return filledMeanwhile(shown);
    if (error) return Failure{shown + ": " + error.message()};
    journal.onUndo([path] {
      std::error_code ignored;
      fs::remove_all(path, ignored);
    });
    return {};
  }
  if (filling == Filling::NewOrEmpty) {
    if (!holdFolder(path, journal)) return Failure{shown + ": " + std::strerror(errno)};
    if (!holdsOnlyTemporaries(path)) return filledMeanwhile(shown);
  }
  for (const auto& entry : fs::directory_iterator(temporary, error)) {
    const std::string file = (fs::path(path) / entry.path().filename()).string();
    if (Status placed = journal.replace(entry.path(), followLinks(file)); !placed)
      return Failure{(fs::path(shown) / entry.path().filename()).string() + ": " + placed.error()};
  }
  if (error) return Failure{shown + ": " + error.message()};
  // What is left there is what the files replaced, kept until the whole
  // commit has gone through.
  journal.onKeep([temporary] {
    std::error_code ignored;
    fs::remove_all(temporary, ignored);
  });
  return {};
}

}  // namespace

std::string folderPath(const std::string& path) {
  std::string folder = path;
  for (;;) {
    if (folder.size() > 1 && folder.back() == '/') {
      folder.pop_back();
    } else if (folder.size() > 2 && folder.ends_with("/.")) {
      folder.resize(folder.size() - 2);
    } else {
      break;
    }
  }
  return folder;
}

Result<AtomicDirectory> AtomicDirectory::create(std::string path, CommitGroup* group,
                                                Filling filling) {
  AtomicDirectory directory(std::move(path), group, filling);
  ORNAMENT_TRY(directory.open());
  return directory;
}

AtomicDirectory::AtomicDirectory(std::string path, CommitGroup* group, Filling filling)
    : path_(std::move(path)), target_(folderPath(path_)), filling_(filling), group_(group) {}

AtomicDirectory::AtomicDirectory(AtomicDirectory&& other) noexcept
    : path_(std::move(other.path_)),
      target_(std::move(other.target_)),
      filling_(other.filling_),
      lock_(std::move(other.lock_)),
      temporaryPath_(std::exchange(other.temporaryPath_, {})),
      madeFolders_(std::exchange(other.madeFolders_, {})),
      group_(other.group_) {}

Status AtomicDirectory::open() {
  // Hidden, on the target's own file system so that the files can be
  // renamed into place: inside the target when it is there already (it may
  // be a mount point, or a link to a folder elsewhere), else beside it.
  const fs::path target = fs::path(target_).lexically_normal();
  const fs::path name = target.has_filename() ? target.filename() : target.parent_path().filename();
  fs::path parent = (target.has_filename() ? target : target.parent_path()).parent_path();
  if (parent.empty()) parent = ".";
  std::error_code error;
  if (fs::is_directory(target, error)) parent = target;
  for (fs::path folder = parent; !folder.empty() && !fs::exists(folder);
       folder = folder.parent_path())
    madeFolders_.insert(madeFolders_.begin(), folder.string());
  for (const std::string& folder : madeFolders_) {
    if (mkdir(folder.c_str(), 0777) != 0) return Failure{folder + ": " + std::strerror(errno)};
  }
  // What a killed run left for this name goes first.
  clearLeftovers(parent.string(), ".", name.string());
  std::string pattern =
      (parent / temporaryName(parent.string(), ".", name.string(), markedSuffix())).string();
  if (!mkdtemp(pattern.data())) return Failure{path_ + ": " + std::strerror(errno)};
  temporaryPath_ = pattern;
  lock_ = TemporaryLock::hold(::open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!lock_) return Failure{path_ + ": cannot lock its temporary: " + std::strerror(errno)};
  return {};
}

AtomicDirectory::~AtomicDirectory() {
  removeMade(temporaryPath_, madeFolders_);
}

std::string AtomicDirectory::pathOf(const std::string& name) const {
  return (fs::path(temporaryPath_) / name).string();
}

Status AtomicDirectory::commit() {
  if (temporaryPath_.empty()) return Failure{path_ + ": already committed"};
  // The lock goes with the steps: held until the group has put the folder in
  // place or removed it.
  CommitGroup::Pending pending{
      false,
      [shown = path_, path = target_, temporary = temporaryPath_, filling = filling_,
       lock = lock_] { return checkPlace(shown, path, temporary, filling); },
      [shown = path_, path = target_, temporary = temporaryPath_, made = madeFolders_,
       filling = filling_, lock = lock_](PlacementJournal& journal) {
        return moveIntoPlace(shown, path, temporary, made, filling, journal);
      },
      [temporary = temporaryPath_, made = madeFolders_, lock = lock_] {
        removeMade(temporary, made);
      }};
  lock_.reset();
  temporaryPath_.clear();
  madeFolders_.clear();
  return CommitGroup::handOver(group_, std::move(pending));
}

}  // namespace ornament
