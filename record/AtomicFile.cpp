#include "record/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "record/Interruption.h"

namespace ornament {

namespace fs = std::filesystem;

namespace {

std::string describe(int error) {
  return error == EINTR && interruption() ? "interrupted" : std::strerror(error);
}

// Writes all of `size` bytes, resuming after a signal that was not a request
// to stop.
bool writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR && !interruption()) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    data += n;
    size -= std::size_t(n);
  }
  return true;
}

}  // namespace

AtomicFile::AtomicFile(std::string path) : path_(std::move(path)), targetPath_(path_) {
  struct stat target {};
  const bool exists = ::stat(path_.c_str(), &target) == 0;
  writesInto_ = exists && !S_ISREG(target.st_mode);
  std::error_code ignored;
  if (exists && !writesInto_ && fs::is_symlink(path_, ignored))
    targetPath_ = fs::canonical(path_, ignored).string();
  std::error_code noTemporaries;
  const fs::path beside = writesInto_ ? fs::temp_directory_path(noTemporaries) / "ornament-record"
                                      : fs::path(targetPath_);
  if (noTemporaries) {
    error_ = path_ + ": no temporary directory: " + noTemporaries.message();
    return;
  }
  std::string name = beside.string() + ".tmp-XXXXXX";
  const int fd = mkstemp(name.data());
  if (fd < 0) {
    error_ = path_ + ": cannot make a temporary file in '" + beside.parent_path().string() +
             "': " + std::strerror(errno);
    return;
  }
  temporaryPath_ = name;
  stream_ = fdopen(fd, "w+b");
  if (!stream_) {
    error_ = path_ + ": " + std::strerror(errno);
    close(fd);
  }
}

AtomicFile::~AtomicFile() {
  if (stream_) std::fclose(stream_);
  if (!temporaryPath_.empty()) unlink(temporaryPath_.c_str());
}

bool AtomicFile::fail(const std::string& why) {
  error_ = path_ + ": " + why;
  if (!temporaryPath_.empty()) unlink(temporaryPath_.c_str());
  temporaryPath_.clear();
  return false;
}

bool AtomicFile::commit() {
  if (!stream_) return false;
  errno = 0;
  const bool written = std::fflush(stream_) == 0 && std::ferror(stream_) == 0;
  const int writeError = errno;
  const bool closed = std::fclose(stream_) == 0;
  const int closeError = errno;
  stream_ = nullptr;
  if (!written) return fail(writeError ? describe(writeError) : "write failed");
  if (!closed) return fail(describe(closeError));
  return writesInto_ ? copyIntoTarget() : replaceTarget();
}

bool AtomicFile::replaceTarget() {
  // mkstemp makes the file 0600: give it the mode the target had, else the
  // usual one.
  struct stat old {};
  mode_t mode = 0;
  if (::stat(targetPath_.c_str(), &old) == 0) {
    mode = old.st_mode & 07777;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  chmod(temporaryPath_.c_str(), mode);
  if (std::rename(temporaryPath_.c_str(), targetPath_.c_str()) != 0)
    return fail(std::strerror(errno));
  temporaryPath_.clear();
  return true;
}

bool AtomicFile::copyIntoTarget() {
  if (interruption()) return fail("interrupted");
  const int in = open(temporaryPath_.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return fail(std::strerror(errno));
  // Opening a named pipe waits for its reader; a signal ends the wait.
  int out = -1;
  do {
    out = open(path_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  } while (out < 0 && errno == EINTR && !interruption());
  if (out < 0) {
    const int error = errno;
    close(in);
    return fail(describe(error));
  }
  std::vector<char> buffer(1 << 16);
  bool ok = true;
  int error = 0;
  for (;;) {
    const ssize_t n = read(in, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      error = errno;
      break;
    }
    if (!writeAll(out, buffer.data(), std::size_t(n))) {
      ok = false;
      error = errno;
      break;
    }
  }
  close(in);
  if (close(out) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (!ok) return fail(describe(error));
  unlink(temporaryPath_.c_str());
  temporaryPath_.clear();
  return true;
}

}  // namespace ornament
