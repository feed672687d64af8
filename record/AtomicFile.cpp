#include "record/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <filesystem>
#include <random>
#include <utility>
#include <vector>

#include "record/CommitGroup.h"
#include "record/Interruption.h"
#include "record/Leftovers.h"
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
      // A write of 0 bytes sets no error of its own, so errno is given one for the caller to
      // report.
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
  // 07777 drops the file type and keeps the permission bits. The mode is set before the rename, so
  // the target does not appear under its name with 0600.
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
  // Some write errors show up only at close, so its result counts too, but an earlier error is
  // kept as the first cause.
  if (close(out) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (!ok) return Failure{describe(error)};
  return {};
}

std::string descriptorPath(int fd) {
  return "/proc/self/fd/" + std::to_string(fd);
}

// Gives the temporary without a name, open at `fd`, a marked name in
// `folder`, from which it is renamed into place.
Result<std::string> nameTemporary(int fd, const std::string& folder, const std::string& base) {
  std::minstd_rand random(unsigned(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                          unsigned(getpid()));
  constexpr std::string_view kLetters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name =
        (fs::path(folder) / temporaryName(folder, "", base, markedSuffix())).string();
    for (std::size_t i = name.size() - 6; i < name.size(); ++i)
      name[i] = kLetters[random() % kLetters.size()];
    if (linkat(AT_FDCWD, descriptorPath(fd).c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) ==
        0)
      return name;
    if (errno != EEXIST) return Failure{std::strerror(errno)};
  }
  return Failure{std::strerror(EEXIST)};
}

// Puts the finished temporary in place; it is gone afterwards either way.
// One without a name is named beside the target first, at the last moment.
Status putInPlace(const std::string& path, const std::string& target, std::string temporary,
                  bool writesInto, const std::shared_ptr<TemporaryLock>& unnamed,
                  const std::string& folder, const std::string& base, PlacementJournal& journal) {
  if (unnamed && !writesInto) {
    auto named = nameTemporary(unnamed->fd(), folder, base);
    if (!named) return Failure{path + ": " + named.error()};
    temporary = *named;
  }
  Status placed =
      writesInto ? copyIntoTarget(temporary, path) : replaceTarget(temporary, target, journal);
  if ((writesInto || !placed) && !(unnamed && writesInto)) unlink(temporary.c_str());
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
  // pathconf gives -1 when there is no limit or it cannot tell; NAME_MAX stands in then.
  const long most = pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
  const std::size_t longest = most > 0 ? std::size_t(most) : std::size_t(NAME_MAX);
  std::size_t keep = name.size();
  const std::size_t added = prefix.size() + suffix.size();
  if (keep + added > longest) {
    // With a limit of 255 and the 11-byte suffix .tmp-XXXXXX, a 250-byte name is cut to 244. Only
    // the name gives way, since mkstemp and mkdtemp need the six X's at the end.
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
  // With a umask of 022, 0666 becomes 0644 and 0777 becomes 0755.
  return requested & ~mask;
}

Result<AtomicFile> AtomicFile::create(std::string path, CommitGroup* group) {
  AtomicFile file(std::move(path), group);
  ORNAMENT_TRY(file.open());
  return file;
}

// targetPath_ copies the member path_, not the moved-from argument, which relies on path_ being
// declared before it.
AtomicFile::AtomicFile(std::string path, CommitGroup* group)
    : path_(std::move(path)), targetPath_(path_), group_(group) {}

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : path_(std::move(other.path_)),
      targetPath_(std::move(other.targetPath_)),
      temporaryPath_(std::exchange(other.temporaryPath_, {})),
      folder_(std::move(other.folder_)),
      baseName_(std::move(other.baseName_)),
      named_(other.named_),
      lock_(std::move(other.lock_)),
      writesInto_(other.writesInto_),
      group_(other.group_),
      stream_(std::exchange(other.stream_, nullptr)) {}

namespace {

// A second descriptor for `fd`, not passed on to programs started later.
int duplicate(int fd) {
  const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copy >= 0) return copy;
  // Some systems (the web build's) have only the plain duplicate.
  const int plain = dup(fd);
  if (plain >= 0) fcntl(plain, F_SETFD, FD_CLOEXEC);
  return plain;
}

// A temporary file without a name in `folder`, or -1 where the system has
// none or could not link one into place later (no /proc).
int openUnnamed(const std::string& folder) {
#if defined(O_TMPFILE) && !defined(__EMSCRIPTEN__)
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  if (access(descriptorPath(fd).c_str(), F_OK) == 0) return fd;
  close(fd);
#else
  (void)folder;
#endif
  return -1;
}

}  // namespace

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
  folder_ = folder.empty() ? "." : folder.string();
  baseName_ = beside.filename().string();
  // What a killed run left for this name goes first.
  clearLeftovers(folder_, "", baseName_);
  int fd = openUnnamed(folder_);
  named_ = fd < 0;
  if (named_) {
    std::string name =
        (folder / temporaryName(folder.string(), "", baseName_, markedSuffix())).string();
    fd = mkstemp(name.data());
    if (fd < 0)
      return Failure{path_ + ": cannot make a temporary file in '" + beside.parent_path().string() +
                     "': " + std::strerror(errno)};
    temporaryPath_ = name;
  }
  // The lock's descriptor outlives the stream, which commit closes: it keeps
  // an unnamed temporary until it is linked into place. (A named one is
  // left unlocked where no second descriptor can be had, as in the web
  // build: its process id still marks it.)
  lock_ = TemporaryLock::hold(duplicate(fd));
  if (!lock_ && !named_) {
    const int error = errno;
    close(fd);
    return Failure{path_ + ": cannot keep its temporary: " + std::strerror(error)};
  }
  if (!named_) temporaryPath_ = descriptorPath(lock_->fd());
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
  // One without a name goes with its last descriptor.
  if (named_ && !temporaryPath_.empty()) unlink(temporaryPath_.c_str());
}

Failure AtomicFile::fail(const std::string& why) {
  if (named_ && !temporaryPath_.empty()) unlink(temporaryPath_.c_str());
  temporaryPath_.clear();
  lock_.reset();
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
  // Until it is named, a temporary without one is checked as a file of its
  // folder; the lock goes with the steps, keeping it until the group is done.
  const std::string standIn = named_ ? temporaryPath_ : (fs::path(folder_) / baseName_).string();
  std::shared_ptr<TemporaryLock> unnamed = named_ ? nullptr : lock_;
  CommitGroup::Pending pending{
      writesInto_,
      [path = path_, target = targetPath_, standIn, into = writesInto_] {
        return checkPlace(path, target, standIn, into);
      },
      [path = path_, target = targetPath_, temporary = temporaryPath_, into = writesInto_, unnamed,
       folder = folder_, base = baseName_, lock = lock_](PlacementJournal& journal) {
        return putInPlace(path, target, temporary, into, unnamed, folder, base, journal);
      },
      [temporary = temporaryPath_, named = named_, lock = lock_] {
        if (named) unlink(temporary.c_str());
      }};
  temporaryPath_.clear();
  lock_.reset();
  return CommitGroup::handOver(group_, std::move(pending));
}

Status writeWhole(const std::string& path, CommitGroup* group,
                  const std::function<Status(std::FILE*)>& write) {
  ORNAMENT_TRY_ASSIGN(AtomicFile file, AtomicFile::create(path, group));
  ORNAMENT_TRY(write(file.stream()));
  return file.commit();
}

}  // namespace ornament
