#pragma once

#include <cstdio>
#include <string>

namespace ornament {

// A file written whole or not at all: the bytes go to a temporary file beside
// the target, which replaces the target only on commit. Abandoned (destroyed
// without commit), it leaves the target untouched and removes the temporary.
class AtomicFile {
 public:
  explicit AtomicFile(std::string path);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Null when the temporary could not be created; error() says why.
  std::FILE* stream() const { return stream_; }
  // Flushes, closes and renames; false (with error()) when any step failed.
  bool commit();
  const std::string& error() const { return error_; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string temporaryPath_;
  std::FILE* stream_ = nullptr;
  std::string error_;
};

}  // namespace ornament
