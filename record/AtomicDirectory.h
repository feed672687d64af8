#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/Result.h"

namespace ornament {

class CommitGroup;
class TemporaryLock;

// The folder `path` names, as the file system is to make it: without the
// trailing slashes or "/." that a person may type ("frames/", "pg//",
// "./pg/.").
std::string folderPath(const std::string& path);

// What a directory output may be put into: a folder made anew or one that
// exists (its files replaced), or only a new or empty one, so that what it
// holds is one run's whole result.
enum class Filling { AnyFolder, NewOrEmpty };

// A directory of files written whole or not at all: the files go to a hidden
// temporary directory beside the target, or inside it when it exists already
// (so that they stay on its file system). On commit the temporary becomes the
// target, or its files are moved into the existing one, replacing files of the
// same names (through a link, the file it names). Folders missing on the way to the target
// are made first; abandoned, it removes the temporary and those folders.
// Given a CommitGroup, commit() hands the finished temporary to the group,
// which puts it in place with the run's other outputs.
//
// The temporary is marked with this run's process id and locked while it is
// needed (see Leftovers.h); the marked temporaries of a run that was killed
// are removed when the next one is made. A NewOrEmpty folder that another run
// has filled meanwhile is not written into: that run's result stays whole.
class AtomicDirectory {
 public:
  // Makes the temporary, or says why it cannot be made.
  static Result<AtomicDirectory> create(std::string path, CommitGroup* group = nullptr,
                                        Filling filling = Filling::AnyFolder);
  AtomicDirectory(AtomicDirectory&& other) noexcept;
  AtomicDirectory& operator=(AtomicDirectory&&) = delete;
  ~AtomicDirectory();

  // Where a file of that name is to be written until commit.
  std::string pathOf(const std::string& name) const;
  Status commit();
  const std::string& path() const { return path_; }

 private:
  AtomicDirectory(std::string path, CommitGroup* group, Filling filling);
  Status open();

  std::string path_;    // as the user gave it, for messages
  std::string target_;  // as the file system takes it
  Filling filling_;
  std::shared_ptr<TemporaryLock> lock_;
  std::string temporaryPath_;
  std::vector<std::string> madeFolders_;  // missing on the way, made by us, outermost first
  CommitGroup* group_ = nullptr;
};

}  // namespace ornament
