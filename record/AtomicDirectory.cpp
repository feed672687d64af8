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

// The temporary becomes the target, or its files move into the existing one.
Status moveIntoPlace(const std::string& path, const std::string& temporary) {
  std::error_code error;
  if (!fs::exists(path, error)) {
    // mkdtemp makes the directory 0700: give it the usual mode.
    chmod(temporary.c_str(), modeForNew(0777));
    fs::rename(temporary, path, error);
  } else {
    for (const auto& entry : fs::directory_iterator(temporary, error)) {
      fs::rename(entry.path(), fs::path(path) / entry.path().filename(), error);
      if (error) break;
    }
    if (!error) fs::remove(temporary, error);
  }
  if (error) return Failure{path + ": " + error.message()};
  return {};
}

}  // namespace

Result<AtomicDirectory> AtomicDirectory::create(std::string path, CommitGroup* group) {
  AtomicDirectory directory(std::move(path), group);
  if (Status opened = directory.open(); !opened) return opened.failure();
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
  // Beside the target, hidden, so that the rename stays on one file system.
  const fs::path target = fs::path(path_).lexically_normal();
  const fs::path name = target.has_filename() ? target.filename() : target.parent_path().filename();
  fs::path parent = (target.has_filename() ? target : target.parent_path()).parent_path();
  if (parent.empty()) parent = ".";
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
  if (group_) {
    // Now the group's to put in place or remove.
    group_->add(
        {false,
         [path = path_, temporary = temporaryPath_, made = madeFolders_] {
           Status placed = moveIntoPlace(path, temporary);
           if (!placed) removeMade(temporary, made);
           return placed;
         },
         [temporary = temporaryPath_, made = madeFolders_] { removeMade(temporary, made); }});
  } else if (Status placed = moveIntoPlace(path_, temporaryPath_); !placed) {
    return placed;
  }
  temporaryPath_.clear();
  madeFolders_.clear();
  return {};
}

}  // namespace ornament
