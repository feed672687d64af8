#include "record/AtomicFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace ornament {

AtomicFile::AtomicFile(std::string path) : path_(std::move(path)) {
  std::vector<char> name(path_.begin(), path_.end());
  const std::string suffix = ".tmp-XXXXXX";
  name.insert(name.end(), suffix.begin(), suffix.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0) {
    error_ = path_ + ": " + std::strerror(errno);
    return;
  }
  temporaryPath_ = name.data();
  stream_ = fdopen(fd, "wb");
  if (!stream_) {
    error_ = path_ + ": " + std::strerror(errno);
    close(fd);
  }
}

AtomicFile::~AtomicFile() {
  if (stream_) std::fclose(stream_);
  if (!temporaryPath_.empty()) std::remove(temporaryPath_.c_str());
}

bool AtomicFile::commit() {
  if (!stream_) return false;
  const bool written = std::ferror(stream_) == 0;
  const bool closed = std::fclose(stream_) == 0;
  stream_ = nullptr;
  if (!written || !closed) {
    error_ = path_ + ": write failed";
    return false;
  }
  // mkstemp creates the file 0600; give it the usual permissions.
  const mode_t mask = umask(0);
  umask(mask);
  chmod(temporaryPath_.c_str(), 0666 & ~mask);
  if (std::rename(temporaryPath_.c_str(), path_.c_str()) != 0) {
    error_ = path_ + ": " + std::strerror(errno);
    return false;
  }
  temporaryPath_.clear();
  return true;
}

}  // namespace ornament
