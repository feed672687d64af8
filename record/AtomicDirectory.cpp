#include "record/AtomicDirectory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace ornament {

namespace fs = std::filesystem;

AtomicDirectory::AtomicDirectory(std::string path) : path_(std::move(path)) {
  // Beside the target, hidden, so that the rename stays on one file system.
  const fs::path target = fs::path(path_).lexically_normal();
  const fs::path name = target.has_filename() ? target.filename() : target.parent_path().filename();
  fs::path parent = (target.has_filename() ? target : target.parent_path()).parent_path();
  if (parent.empty()) parent = ".";
  for (fs::path folder = parent; !folder.empty() && !fs::exists(folder);
       folder = folder.parent_path())
    madeFolders_.insert(madeFolders_.begin(), folder.string());
  for (const std::string& folder : madeFolders_) {
    if (mkdir(folder.c_str(), 0777) != 0) {
      error_ = folder + ": " + std::strerror(errno);
      return;
    }
  }
  std::string pattern = (parent / ("." + name.string() + ".tmp-XXXXXX")).string();
  if (!mkdtemp(pattern.data())) {
    error_ = path_ + ": " + std::strerror(errno);
    return;
  }
  temporaryPath_ = pattern;
}

AtomicDirectory::~AtomicDirectory() {
  std::error_code ignored;
  if (!temporaryPath_.empty()) fs::remove_all(temporaryPath_, ignored);
  // Innermost first; a folder someone else has put something in meanwhile
  // is not empty and stays.
  for (auto folder = madeFolders_.rbegin(); folder != madeFolders_.rend(); ++folder)
    rmdir(folder->c_str());
}

std::string AtomicDirectory::pathOf(const std::string& name) const {
  return (fs::path(temporaryPath_) / name).string();
}

bool AtomicDirectory::commit() {
  if (temporaryPath_.empty()) return false;
  std::error_code error;
  if (!fs::exists(path_, error)) {
    // mkdtemp makes the directory 0700: give it the usual mode.
    const mode_t mask = umask(0);
    umask(mask);
    chmod(temporaryPath_.c_str(), 0777 & ~mask);
    fs::rename(temporaryPath_, path_, error);
  } else {
    for (const auto& entry : fs::directory_iterator(temporaryPath_, error)) {
      fs::rename(entry.path(), fs::path(path_) / entry.path().filename(), error);
      if (error) break;
    }
    if (!error) fs::remove(temporaryPath_, error);
  }
  if (error) {
    error_ = path_ + ": " + error.message();
    return false;
  }
  temporaryPath_.clear();
  madeFolders_.clear();
  return true;
}

}  // namespace ornament
