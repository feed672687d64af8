#pragma once

#include <string>
#include <vector>

#include "base/Result.h"

namespace ornament {

class CommitGroup;

// A directory of files written whole or not at all: the files go to a hidden
// temporary directory beside the target, or inside it when it exists already
// (so that they stay on its file system). On commit the temporary becomes the
// target, or its files are moved into the existing one, replacing files of the
// same names (through a link, the file it names). Folders missing on the way to the target
// are made first; abandoned, it removes the temporary and those folders.
// Given a CommitGroup, commit() hands the finished temporary to the group,
// which puts it in place with the run's other outputs.
class AtomicDirectory {
 public:
  // Makes the temporary, or says why it cannot be made.
  static Result<AtomicDirectory> create(std::string path, CommitGroup* group = nullptr);
  AtomicDirectory(AtomicDirectory&& other) noexcept;
  AtomicDirectory& operator=(AtomicDirectory&&) = delete;
  ~AtomicDirectory();

  // Where a file of that name is to be written until commit.
  std::string pathOf(const std::string& name) const;
  Status commit();
  const std::string& path() const { return path_; }

 private:
  AtomicDirectory(std::string path, CommitGroup* group);
  Status open();

  std::string path_;
  std::string temporaryPath_;
  std::vector<std::string> madeFolders_;  // missing on the way, made by us, outermost first
  CommitGroup* group_ = nullptr;
};

}  // namespace ornament
