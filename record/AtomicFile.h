#pragma once

#include <sys/types.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "base/Result.h"

namespace ornament {

class CommitGroup;
class TemporaryLock;

// `name` with `prefix` before it and `suffix` after it, the name cut short
// (never inside a UTF-8 character) so that the whole fits in `folder`, whose
// file system takes names of at most some 255 bytes.
std::string temporaryName(const std::string& folder, const std::string& prefix,
                          const std::string& name, const std::string& suffix);

// The mode a file or folder made now gets when `requested` is asked for: the
// process's umask taken off.
mode_t modeForNew(mode_t requested);

// A file written whole or not at all: the bytes go to a temporary file, which
// becomes the target only on commit. Abandoned (destroyed without commit), it
// leaves the target untouched and removes the temporary.
//
// A target that is a regular file, or none yet, is replaced by renaming the
// temporary, kept beside it, over it; a symbolic link is followed to the file
// it names (made there if missing, as a shell's `>` does), so the link stays. A target that exists
// and is not a regular file (a device, a named pipe, or a link to one) is never replaced: the
// temporary lives in the system's temporary directory and commit copies it into the target, so that
// nothing reaches the target unless the whole was made.
//
// Given a CommitGroup, commit() only finishes the temporary and hands it to
// the group, which puts it in place with the run's other outputs.
//
// Where the system allows, the temporary has no name at all (O_TMPFILE) until
// commit links it into place, so that a process killed on the way leaves
// nothing. Elsewhere it is named as the target with a suffix that marks it
// with this run's process id (see Leftovers.h), the target's name cut short
// where both together would pass the longest name a folder may hold, and the
// leftovers of killed runs are removed when the next one starts.
class AtomicFile {
 public:
  // Starts the temporary, or says why it cannot be made.
  static Result<AtomicFile> create(std::string path, CommitGroup* group = nullptr);
  AtomicFile(AtomicFile&& other) noexcept;
  AtomicFile& operator=(AtomicFile&&) = delete;
  ~AtomicFile();

  std::FILE* stream() const { return stream_; }
  // The temporary's name, for a library that opens the file itself (for a
  // temporary without a name, its /proc/self/fd link); whatever is written
  // there by commit is what the target gets.
  const std::string& temporaryPath() const { return temporaryPath_; }
  // Whether the target is written into rather than replaced.
  bool writesInto() const { return writesInto_; }
  // Flushes and closes the stream, then renames or copies; when any step
  // fails the temporary is removed.
  Status commit();
  const std::string& path() const { return path_; }

 private:
  AtomicFile(std::string path, CommitGroup* group);
  Status open();
  Failure fail(const std::string& why);

  std::string path_;
  std::string targetPath_;  // path_ with a link to a regular file followed
  std::string temporaryPath_;
  std::string folder_;                   // where the temporary is, or would be named
  std::string baseName_;                 // the name the temporary's is made from
  bool named_ = true;                    // false for O_TMPFILE, named only when put in place
  std::shared_ptr<TemporaryLock> lock_;  // keeps the temporary and marks it live
  bool writesInto_ = false;
  CommitGroup* group_ = nullptr;
  std::FILE* stream_ = nullptr;
};

// Writes `path` whole or not at all: `write` fills the temporary's stream,
// which is then committed (with a group, handed to it). A failure of `write`
// leaves nothing.
Status writeWhole(const std::string& path, CommitGroup* group,
                  const std::function<Status(std::FILE*)>& write);

}  // namespace ornament
