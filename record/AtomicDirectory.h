#pragma once

#include <string>
#include <vector>

namespace ornament {

class CommitGroup;

// A directory of files written whole or not at all: the files go to a
// temporary directory beside the target. On commit the temporary becomes the
// target, or, when the target exists already, its files are moved into it,
// replacing files of the same names. Folders missing on the way to the target
// are made first; abandoned, it removes the temporary and those folders.
// Given a CommitGroup, commit() hands the finished temporary to the group,
// which puts it in place with the run's other outputs.
class AtomicDirectory {
 public:
  explicit AtomicDirectory(std::string path, CommitGroup* group = nullptr);
  ~AtomicDirectory();
  AtomicDirectory(const AtomicDirectory&) = delete;
  AtomicDirectory& operator=(const AtomicDirectory&) = delete;

  // False when the temporary could not be made; error() says why.
  bool ready() const { return !temporaryPath_.empty(); }
  // Where a file of that name is to be written until commit.
  std::string pathOf(const std::string& name) const;
  bool commit();
  const std::string& error() const { return error_; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string temporaryPath_;
  std::vector<std::string> madeFolders_;  // missing on the way, made by us, outermost first
  std::string error_;
  CommitGroup* group_ = nullptr;
};

}  // namespace ornament
