#pragma once

#include <cstdio>
#include <string>

namespace ornament {

// A file written whole or not at all: the bytes go to a temporary file, which
// becomes the target only on commit. Abandoned (destroyed without commit), it
// leaves the target untouched and removes the temporary.
//
// A target that is a regular file, or none yet, is replaced by renaming the
// temporary, kept beside it, over it; a symbolic link to a regular file is
// followed, so the link stays. A target that exists and is not a regular file
// (a device, a named pipe, or a link to one) is never replaced: the temporary
// lives in the system's temporary directory and commit copies it into the
// target, so that nothing reaches the target unless the whole was made.
class AtomicFile {
 public:
  explicit AtomicFile(std::string path);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Null when the temporary could not be created; error() says why.
  std::FILE* stream() const { return stream_; }
  // The temporary's name, for a library that opens the file itself; whatever
  // is written there by commit is what the target gets.
  const std::string& temporaryPath() const { return temporaryPath_; }
  // Whether the target is written into rather than replaced.
  bool writesInto() const { return writesInto_; }
  // Flushes and closes the stream, then renames or copies; false (with
  // error()) when any step failed, the temporary then removed.
  bool commit();
  const std::string& error() const { return error_; }
  const std::string& path() const { return path_; }

 private:
  bool fail(const std::string& why);
  bool replaceTarget();
  bool copyIntoTarget();

  std::string path_;
  std::string targetPath_;  // path_ with a link to a regular file followed
  std::string temporaryPath_;
  bool writesInto_ = false;
  std::FILE* stream_ = nullptr;
  std::string error_;
};

}  // namespace ornament
