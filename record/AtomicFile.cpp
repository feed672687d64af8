#include "record/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include "record/CommitGroup.h"
#include "record/Interruption.h"
#include "record/Placement.h"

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

// Renames the temporary over the target, undoably.
Status replaceTarget(const std::string& temporary, const std::string& target,
                     PlacementJournal& journal) {
  // mkstemp makes the file 0600: give it the mode the target had, else the
  // usual one.
  struct stat old {};
  const mode_t mode = ::stat(target.c_str(), &old) == 0 ? old.st_mode & 07777 : modeForNew(0666);
  chmod(temporary.c_str(), mode);
  return journal.replace(temporary, target);
}

// Copies the temporary into the existing special file.
Status copyIntoTarget(const std::string& temporary, const std::string& path) {
  if (interruption()) return Failure{"interrupted"};
  const int in = open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return Failure{std::strerror(errno)};
  // Opening a named pipe waits for its reader; a signal ends the wait.
  int out = -1;
  do {
    out = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  } while (out < 0 && errno == EINTR && !interruption());
  if (out < 0) {
    const int error = errno;
    close(in);
    return Failure{describe(error)};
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
  if (!ok) return Failure{describe(error)};
  return {};
}

// Puts the finished temporary in place; it is gone afterwards either way.
Status putInPlace(const std::string& path, const std::string& target, const std::string& temporary,
                  bool writesInto, PlacementJournal& journal) {
  Status placed =
      writesInto ? copyIntoTarget(temporary, path) : replaceTarget(temporary, target, journal);
  if (writesInto || !placed) unlink(temporary.c_str());
  if (!placed) return Failure{path + ": " + placed.error()};
  return {};
}

// Whether the finished temporary can take its place, before any output does.
Status checkPlace(const std::string& path, const std::string& target, const std::string& temporary,
                  bool writesInto) {
  if (!writesInto) return checkReplaceable(temporary, target, path);
  if (access(path.c_str(), W_OK) != 0) return Failure{path + ": " + std::strerror(errno)};
  return {};
}

}  // namespace

std::string temporaryName(const std::string& folder, const std::string& prefix,
                          const std::string& name, const std::string& suffix) {
  const long most = pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
  const std::size_t longest = most > 0 ? std::size_t(most) : std::size_t(NAME_MAX);
  std::size_t keep = name.size();
  const std::size_t added = prefix.size() + suffix.size();
  if (keep + added > longest) {
    keep = longest > added ? longest - added : 0;
    // Back to the start of a character: not between a lead byte and the
    // continuation bytes (10xxxxxx) after it.
    while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
  }
  return prefix + name.substr(0, keep) + suffix;
}

mode_t modeForNew(mode_t requested) {
  // The umask can only be read by setting it: set it back at once.
  const mode_t mask = umask(0);
  umask(mask);
  return requested & ~mask;
}

Result<AtomicFile> AtomicFile::create(std::string path, CommitGroup* group) {
  AtomicFile file(std::move(path), group);
  ORNAMENT_TRY(file.open());
  return file;
}

AtomicFile::AtomicFile(std::string path, CommitGroup* group)
    : path_(std::move(path)), targetPath_(path_), group_(group) {}

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : path_(std::move(other.path_)),
      targetPath_(std::move(other.targetPath_)),
      temporaryPath_(std::exchange(other.temporaryPath_, {})),
      writesInto_(other.writesInto_),
      group_(other.group_),
      stream_(std::exchange(other.stream_, nullptr)) {}

Status AtomicFile::open() {
  struct stat target {};
  const bool exists = ::stat(path_.c_str(), &target) == 0;
  writesInto_ = exists && !S_ISREG(target.st_mode);
  // Through a link to the file it names, there or not yet.
  if (!writesInto_) targetPath_ = followLinks(path_);
  std::error_code noTemporaries;
  const fs::path beside = writesInto_ ? fs::temp_directory_path(noTemporaries) / "ornament-record"
                                      : fs::path(targetPath_);
  if (noTemporaries) return Failure{path_ + ": no temporary directory: " + noTemporaries.message()};
  const fs::path folder = beside.parent_path();
  std::string name =
      (folder / temporaryName(folder.string(), "", beside.filename().string(), ".tmp-XXXXXX"))
          .string();
  const int fd = mkstemp(name.data());
  if (fd < 0)
    return Failure{path_ + ": cannot make a temporary file in '" + beside.parent_path().string() +
                   "': " + std::strerror(errno)};
  temporaryPath_ = name;
  stream_ = fdopen(fd, "w+b");
  if (!stream_) {
    const int error = errno;
    close(fd);
    return Failure{path_ + ": " + std::strerror(error)};
  }
  return {};
}

AtomicFile::~AtomicFile() {
  if (stream_) std::fclose(stream_);
  if (!temporaryPath_.empty()) unlink(temporaryPath_.c_str());
}

Failure AtomicFile::fail(const std::string& why) {
  if (!temporaryPath_.empty()) unlink(temporaryPath_.c_str());
  temporaryPath_.clear();
  return Failure{path_ + ": " + why};
}

Status AtomicFile::commit() {
  if (!stream_) return Failure{path_ + ": already committed"};
  errno = 0;
  const bool written = std::fflush(stream_) == 0 && std::ferror(stream_) == 0;
  const int writeError = errno;
  const bool closed = std::fclose(stream_) == 0;
  const int closeError = errno;
  stream_ = nullptr;
  if (!written) return fail(writeError ? describe(writeError) : "write failed");
  if (!closed) return fail(describe(closeError));
  CommitGroup::Pending pending{
      writesInto_,
      [path = path_, target = targetPath_, temporary = temporaryPath_, into = writesInto_] {
        return checkPlace(path, target, temporary, into);
      },
      [path = path_, target = targetPath_, temporary = temporaryPath_, into = writesInto_](
          PlacementJournal& journal) { return putInPlace(path, target, temporary, into, journal); },
      [temporary = temporaryPath_] { unlink(temporary.c_str()); }};
  temporaryPath_.clear();
  return CommitGroup::handOver(group_, std::move(pending));
}

Status writeWhole(const std::string& path, CommitGroup* group,
                  const std::function<Status(std::FILE*)>& write) {
  ORNAMENT_TRY_ASSIGN(AtomicFile file, AtomicFile::create(path, group));
  ORNAMENT_TRY(write(file.stream()));
  return file.commit();
}

}  // namespace ornament
