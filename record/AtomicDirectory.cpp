#include "record/AtomicDirectory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

#include "record/AtomicFile.h"
#include "record/CommitGroup.h"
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

// Whether the temporary's files can take their places, before any output
// moves.
Status checkPlace(const std::string& path, const std::string& temporary) {
  std::error_code error;
  if (!fs::exists(path, error)) {
    const fs::path parent = fs::path(path).lexically_normal().parent_path();
    if (access(parent.empty() ? "." : parent.c_str(), W_OK) != 0)
      return Failure{path + ": " + std::strerror(errno)};
    return {};
  }
  if (!fs::is_directory(path, error)) return Failure{path + ": " + std::strerror(ENOTDIR)};
  for (const auto& entry : fs::directory_iterator(temporary, error)) {
    const std::string shown = (fs::path(path) / entry.path().filename()).string();
    ORNAMENT_TRY(checkReplaceable(entry.path(), followLinks(shown), shown));
  }
  if (error) return Failure{path + ": " + error.message()};
  return {};
}

// The temporary becomes the target, or its files move into the existing
// one, each through a link to the file it names; undoably.
Status moveIntoPlace(const std::string& path, const std::string& temporary,
                     const std::vector<std::string>& made, PlacementJournal& journal) {
  // Last of all when undone: the temporary and the folders made for it.
  journal.onUndo([temporary, made] { removeMade(temporary, made); });
  std::error_code error;
  if (!fs::exists(path, error)) {
    // mkdtemp makes the directory 0700: give it the usual mode.
    chmod(temporary.c_str(), modeForNew(0777));
    fs::rename(temporary, path, error);
    if (error) return Failure{path + ": " + error.message()};
    journal.onUndo([path] {
      std::error_code ignored;
      fs::remove_all(path, ignored);
    });
    return {};
  }
  for (const auto& entry : fs::directory_iterator(temporary, error)) {
    const std::string shown = (fs::path(path) / entry.path().filename()).string();
    if (Status placed = journal.replace(entry.path(), followLinks(shown)); !placed)
      return Failure{shown + ": " + placed.error()};
  }
  if (error) return Failure{path + ": " + error.message()};
  // What is left there is what the files replaced, kept until the whole
  // commit has gone through.
  journal.onKeep([temporary] {
    std::error_code ignored;
    fs::remove_all(temporary, ignored);
  });
  return {};
}

}  // namespace

Result<AtomicDirectory> AtomicDirectory::create(std::string path, CommitGroup* group) {
  AtomicDirectory directory(std::move(path), group);
  ORNAMENT_TRY(directory.open());
  return directory;
}

AtomicDirectory::AtomicDirectory(std::string path, CommitGroup* group)
    : path_(std::move(path)), group_(group) {}

AtomicDirectory::AtomicDirectory(AtomicDirectory&& other) noexcept
    : path_(std::move(other.path_)),
      temporaryPath_(std::exchange(other.temporaryPath_, {})),
      madeFolders_(std::exchange(other.madeFolders_, {})),
      group_(other.group_) {}

Status AtomicDirectory::open() {
  // Hidden, on the target's own file system so that the files can be
  // renamed into place: inside the target when it is there already (it may
  // be a mount point, or a link to a folder elsewhere), else beside it.
  const fs::path target = fs::path(path_).lexically_normal();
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
  std::string pattern =
      (parent / temporaryName(parent.string(), ".", name.string(), ".tmp-XXXXXX")).string();
  if (!mkdtemp(pattern.data())) return Failure{path_ + ": " + std::strerror(errno)};
  temporaryPath_ = pattern;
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
  CommitGroup::Pending pending{
      false, [path = path_, temporary = temporaryPath_] { return checkPlace(path, temporary); },
      [path = path_, temporary = temporaryPath_, made = madeFolders_](PlacementJournal& journal) {
        return moveIntoPlace(path, temporary, made, journal);
      },
      [temporary = temporaryPath_, made = madeFolders_] { removeMade(temporary, made); }};
  temporaryPath_.clear();
  madeFolders_.clear();
  return CommitGroup::handOver(group_, std::move(pending));
}

}  // namespace ornament
